// A sub-command run while no server is up starts a server of its own: it
// serves that user alone, on its domain socket, and nothing on the network.

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/cups_fixtures.h"
#include "e2e/printer_app_subcommands.h"
#include "e2e/zep_runner.h"

namespace zep::testing {
namespace {

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The server a sub-command started for itself, found by its command line
// and the TMPDIR it was given; 0 when there is none.
pid_t private_server(const std::string& tmpdir) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::string command = file_text(entry.path() / "cmdline");
    std::string environment = file_text(entry.path() / "environ");
    if (command.find("private-server=true") != std::string::npos &&
        environment.find("TMPDIR=" + tmpdir + '\0') != std::string::npos)
      return static_cast<pid_t>(std::stoi(name));
  }
  return 0;
}

// The server started for a sub-command serves on its domain socket alone,
// and leaves the command's output to it: a caller reading that output
// through a pipe sees its end.
TEST(PrivateServerTest, ListensOnItsDomainSocketAlone) {
  if (geteuid() != 0 && fs::exists("/run/zep-printer-app.sock"))
    GTEST_SKIP() << "a server of root's runs here; sub-commands reach it";
  const fs::path root = fs::temp_directory_path() /
                        ("zep_app_private_" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "home");
  fs::create_directories(root / "tmp");
  for (const fs::path& dir : {root, root / "home", root / "tmp"})
    fs::permissions(dir, fs::perms::all);
  int status = 0;
  const std::string said =
      command_output("timeout 60 " +
                         as_nobody(root, std::string(ZEP_PRINTER_APP_BINARY) +
                                             " printers | cat") +
                         " 2>&1",
                     &status);
  EXPECT_EQ(status, 0) << "the command's output never ended: " << said;

  pid_t server = 0;
  for (int i = 0; i < 100 && !server; ++i) {
    server = private_server((root / "tmp").string());
    if (!server)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(server, 0) << "no server started for the command: " << said;
  const std::string listening = command_output(
      "ss -Hltnp 2>&1 | grep 'pid=" + std::to_string(server) + ",' || true",
      &status);
  EXPECT_EQ(listening, "") << "the private server listens on the network";
  bool has_socket = false;
  for (const auto& entry : fs::directory_iterator(root / "tmp"))
    has_socket = has_socket || (entry.path().extension() == ".sock" &&
                                fs::is_socket(entry.status()));
  EXPECT_TRUE(has_socket) << "no domain socket in its TMPDIR";
  kill(server, SIGTERM);
  for (int i = 0; i < 100 && kill(server, 0) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  fs::remove_all(root);
}

// Two servers of one user: the second leaves the first its domain socket,
// so the sub-commands reach the first before and after the second ends.
TEST(PrivateServerTest, ASecondServerLeavesTheFirstItsSocket) {
  if (geteuid() != 0 && fs::exists("/run/zep-printer-app.sock"))
    GTEST_SKIP() << "a server of root's runs here; sub-commands reach it";
  const fs::path root =
      fs::temp_directory_path() / ("zep_app_two_" + std::to_string(getpid()));
  fs::remove_all(root);
  for (const char* sub : {"home", "tmp", "first", "second"})
    fs::create_directories(root / sub);
  for (const auto& entry : fs::recursive_directory_iterator(root))
    fs::permissions(entry.path(), fs::perms::all);
  fs::permissions(root, fs::perms::all);
  const std::string app = ZEP_PRINTER_APP_BINARY;
  auto server = [&](const std::string& name) {
    const fs::path dir = root / name;
    return app + " server -o listen-hostname=localhost -o server-port=" +
           std::to_string(closed_port()) +
           " -o state-file=" + (dir / "state").string() +
           " -o spool-directory=" + (dir / "spool").string() +
           " -o log-file=" + (dir / "log").string() +
           " -o printer-name=" + name + " -o device-uri=file://" +
           dir.string() +
           " </dev/null >/dev/null "
           "2>&1 &";
  };
  // Each sub-command waits for its server to answer: `printers` starts
  // none while one is up.
  const fs::path script = root / "run.sh";
  write_file(script.string(),
             server("first") +
                 "\nfirst=$!\n"
                 "for i in $(seq 100); do [ -S \"$TMPDIR\"/*.sock ] && break; "
                 "sleep 0.1; done\n"
                 "sleep 1\n" +
                 server("second") + "\nsecond=$!\nsleep 2\n" + app +
                 " printers\n"
                 "kill $second; wait $second\n" +
                 app + " printers\nkill $first; wait $first\n");
  fs::permissions(script, fs::perms::all);
  int status = 0;
  const std::string said = command_output(
      "timeout 120 " + as_nobody(root, "sh " + script.string()) + " 2>&1",
      &status);
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(said, "first\nfirst\n");
  fs::remove_all(root);
}

}  // namespace
}  // namespace zep::testing
