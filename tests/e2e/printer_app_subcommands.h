#ifndef ZEP_TESTS_E2E_PRINTER_APP_SUBCOMMANDS_H_
#define ZEP_TESTS_E2E_PRINTER_APP_SUBCOMMANDS_H_

// zep-printer-app's sub-commands find their server on a domain socket of
// the user's; root's is one in /run that every root server of the tests
// would share.

#include <unistd.h>

#include <filesystem>
#include <string>

namespace zep::testing {

// `command` as a shell command line run as nobody with HOME and TMPDIR
// under `root` (which nobody may write); as root, in a mount namespace
// whose /run is empty, so that it finds no root server there.
inline std::string as_nobody(const std::filesystem::path& root,
                             const std::string& command) {
  const std::string env =
      "env -i PATH=/usr/bin:/bin HOME=" + (root / "home").string() +
      " TMPDIR=" + (root / "tmp").string() + " ";
  if (geteuid() != 0)
    return env + command;
  return "unshare -m --propagation private sh -c 'mount -t tmpfs tmpfs /run "
         "&& exec setpriv --reuid=nobody --regid=nogroup --clear-groups " +
         env + command + "'";
}

}  // namespace zep::testing

#endif  // ZEP_TESTS_E2E_PRINTER_APP_SUBCOMMANDS_H_
