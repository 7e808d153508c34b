// The sub-commands an owner runs against a server: what they send is what
// they say.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "e2e/cups_fixtures.h"
#include "e2e/expected_texts.h"
#include "e2e/printer_app_subcommands.h"
#include "e2e/zep_runner.h"

namespace zep::testing {
namespace {

// Runs the app's sub-commands against a live server, each test through a shell script that starts
// the server in the background, waits for its socket, talks to it, then kills it. The sub-commands
// find the server by a socket under TMPDIR, so none may run before that socket exists. Everything
// the script prints comes back as one string, which the checks search. This first test also
// compares the file the server printed with what the filter makes of the same text. All files live
// in a directory named by process id.
TEST(SubcommandTest, SubmitCopiesAndStatusReasons) {
  if (geteuid() != 0 && fs::exists("/run/zep-printer-app.sock"))
    GTEST_SKIP() << "a server of root's runs here; sub-commands reach it";
  const fs::path root =
      fs::temp_directory_path() / ("zep_app_cli_" + std::to_string(getpid()));
  // Process ids come round again: a copies.prn left from an earlier run would end the script's
  // wait at once.
  fs::remove_all(root);
  for (const char* sub : {"home", "tmp", "out", "spool"})
    fs::create_directories(root / sub);
  write_file((root / "a.txt").string(), "alpha\r\nbeta\r\n");
  // The script runs through as_nobody, so its user must be able to write here. The iterator does
  // not visit root itself, which is opened separately below.
  for (const auto& entry : fs::recursive_directory_iterator(root))
    fs::permissions(entry.path(), fs::perms::all);
  fs::permissions(root, fs::perms::all);
  const std::string app = ZEP_PRINTER_APP_BINARY;
  // The epoch and time zone are set for the server alone. The socket gets up to 10 seconds (100
  // tries of 0.1), the output up to 30. A non-empty file may still be growing, hence the extra
  // second before pausing. The title "copies" and ext=prn give the name copies.prn.
  const std::string script =
      "SOURCE_DATE_EPOCH=" + kEpoch + " TZ=UTC " + app +
      " server -o listen-hostname=localhost -o server-port=" +
      std::to_string(closed_port()) +
      " -o state-file=" + (root / "state").string() +
      " -o spool-directory=" + (root / "spool").string() +
      " -o log-file=" + (root / "log").string() +
      " -o printer-name=fx -o device-uri=file://" + (root / "out").string() +
      "?ext=prn </dev/null >/dev/null 2>&1 &\n"
      "server=$!\n"
      "for i in $(seq 100); do [ -S \"$TMPDIR\"/*.sock ] && break; "
      "sleep 0.1; done\nsleep 1\n" +
      app + " submit -d fx -n 2 -t copies " + (root / "a.txt").string() +
      " >/dev/null\n"
      "for i in $(seq 300); do [ -s " +
      (root / "out" / "copies.prn").string() +
      " ] && break; sleep 0.1; done\nsleep 1\n" + app + " pause -d fx\n" + app +
      " status -d fx\n"
      "kill $server; wait $server\n";
  write_file((root / "run.sh").string(), script);
  int status = 0;
  const std::string said = command_output(
      "timeout 120 " + as_nobody(root, "sh " + (root / "run.sh").string()) +
          " 2>&1",
      &status);
  // The script's last command is the wait, so this is the server's own exit status after the kill,
  // or a failure from timeout.
  EXPECT_EQ(status, 0) << said;
  EXPECT_NE(said.find(" GMT, paused."), std::string::npos) << said;
  EXPECT_EQ(said.find("GMTpaused"), std::string::npos) << said;
  // The filter's arguments are job id, user, title, copies, options and file. It gets the same
  // epoch and time zone as the server, so that the two outputs can match byte for byte.
  const std::string listed = command_output(
      "SOURCE_DATE_EPOCH=" + kEpoch +
          " TZ=UTC " ZEP_FILTER_BINARY
          " 1 tester copies 2 'print-quality=4 media=na_letter_8.5x11in' " +
          (root / "a.txt").string() + " 2>/dev/null",
      &status);
  EXPECT_EQ(read_file((root / "out" / "copies.prn").string()), listed);
  fs::remove_all(root);
}

// `modify` sets the media alone or with other defaults, and `options`
// lists the listing's settings with the rest, each default as set.
TEST(SubcommandTest, ModifyAndOptionsCoverEverySetting) {
  if (geteuid() != 0 && fs::exists("/run/zep-printer-app.sock"))
    GTEST_SKIP() << "a server of root's runs here; sub-commands reach it";
  const fs::path root = fs::temp_directory_path() /
                        ("zep_app_modify_" + std::to_string(getpid()));
  fs::remove_all(root);
  for (const char* sub : {"home", "tmp", "out", "spool"})
    fs::create_directories(root / sub);
  for (const auto& entry : fs::recursive_directory_iterator(root))
    fs::permissions(entry.path(), fs::perms::all);
  fs::permissions(root, fs::perms::all);
  const std::string app = ZEP_PRINTER_APP_BINARY;
  // Each echo runs only if its modify succeeded, so the words both prove the change and mark where
  // the listing after it begins.
  const std::string script =
      app + " server -o listen-hostname=localhost -o server-port=" +
      std::to_string(closed_port()) +
      " -o state-file=" + (root / "state").string() +
      " -o spool-directory=" + (root / "spool").string() +
      " -o log-file=" + (root / "log").string() +
      " -o printer-name=fx -o device-uri=file://" + (root / "out").string() +
      "?ext=prn </dev/null >/dev/null 2>&1 &\n"
      "server=$!\n"
      "for i in $(seq 100); do [ -S \"$TMPDIR\"/*.sock ] && break; "
      "sleep 0.1; done\nsleep 1\n" +
      app + " modify -d fx -o media=iso_a4_210x297mm && echo a4 set\n" + app +
      " options -d fx\n" + app +
      " modify -d fx -o print-quality=draft -o zep-pitch=17"
      " -o media=na_legal_8.5x14in && echo three set\n" +
      app + " options -d fx\nkill $server; wait $server\n";
  write_file((root / "run.sh").string(), script);
  int status = 0;
  const std::string said = command_output(
      "timeout 120 " + as_nobody(root, "sh " + (root / "run.sh").string()) +
          " 2>&1",
      &status);
  EXPECT_EQ(status, 0) << said;
  const std::size_t three = said.find("three set\n");
  ASSERT_NE(said.find("a4 set\n"), std::string::npos) << said;
  ASSERT_NE(three, std::string::npos) << said;
  // Splits the two listings apart. The assertions above must come first, since substr throws when
  // given npos.
  const std::string first = said.substr(0, three), second = said.substr(three);
  // 210 mm is 8.27 in and 297 mm is 11.69 in, which to two significant digits are 8.3 and 12.
  EXPECT_NE(first.find("  -o media=iso_a4_210x297mm (210x297mm or 8.3x12in) (default)\n"),
            std::string::npos)
      << said;
  // Only the media has changed so far, so the other settings keep their defaults. The newline
  // right after a value shows that it is listed without the default mark.
  for (const char* line :
       {"  -o zep-pitch=12 (default)\n", "  -o zep-pitch=17\n",
        "  -o zep-overflow=wrap (default)\n", "  -o zep-overflow=pieces\n",
        "  -o zep-page-headers=false (default)\n",
        "  -o zep-page-headers=true\n"})
    EXPECT_NE(first.find(line), std::string::npos) << line << said;
  // The mark has moved from pitch 12 to 17. The millimetres are cut, not rounded: 215.9 by 355.6
  // shows as 215x355.
  for (const char* line :
       {"  -o media=na_legal_8.5x14in (8.5x14in or 215x355mm) (default)\n",
        "  -o print-quality=draft (default)\n", "  -o zep-pitch=17 (default)\n"})
    EXPECT_NE(second.find(line), std::string::npos) << line << said;
  fs::remove_all(root);
}

}  // namespace
}  // namespace zep::testing
