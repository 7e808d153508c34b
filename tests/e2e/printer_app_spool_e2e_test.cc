// A spool that fills up: the job that does not fit is refused with the
// reason, and the server goes on serving and printing.

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "e2e/printer_app_fixture.h"

namespace zep::testing {
namespace {

// A tmpfs of `kilobytes` at `dir`, seen by this process and the servers it
// starts alone (a mount namespace of its own); false when it cannot be.
bool small_filesystem(const fs::path& dir, int kilobytes, std::string* why) {
  fs::create_directories(dir);
  if (unshare(CLONE_NEWNS) != 0 ||
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", dir.c_str(), "tmpfs", 0,
            ("size=" + std::to_string(kilobytes) + "k").c_str()) != 0) {
    *why = std::strerror(errno);
    return false;
  }
  return true;
}

TEST(FullSpoolTest, AJobThatDoesNotFitSaysWhyAndTheNextPrints) {
  if (geteuid() != 0)
    GTEST_SKIP() << "a small spool needs a mount of its own (root)";
  const fs::path root =
      fs::temp_directory_path() / ("zep_app_spool_" + std::to_string(getpid()));
  const fs::path spool =
      fs::temp_directory_path() / ("zep_app_small_" + std::to_string(getpid()));
  std::string why;
  ASSERT_TRUE(small_filesystem(spool, 256, &why)) << why;
  {
    PrinterApp app(root, "file://" + (root / "out").string() + "?ext=prn",
                   {"-o", "spool-directory=" + spool.string()});
    ASSERT_TRUE(app.ready()) << app.log();
    std::string large;
    while (large.size() < 1024 * 1024)
      large += "a line of a log too large for the spool\r\n";
    write_file(app.path("large.txt").string(), large);
    write_file(app.path("small.txt").string(), "alpha\r\nbeta\r\n");

    int status = 0;
    std::string test =
        "{\n  NAME \"Print-Job\"\n" + operation("Print-Job") +
        "  ATTR name job-name \"large\"\n"
        "  ATTR mimeMediaType document-format text/plain\n"
        "  FILE \"" +
        app.path("large.txt").string() +
        "\"\n  STATUS server-error-internal-error\n"
        "  EXPECT status-message WITH-VALUE \"/No space left on device/\"\n}\n";
    std::string said = app.ipptool(test, "", &status);
    EXPECT_EQ(status, 0) << said;

    said = app.ipptool(
        print_job_test("small", "text/plain", app.path("small.txt"), ""), "",
        &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(
        take_output(app.out()),
        filter_listing("small", 1, "print-quality=4 media=na_letter_8.5x11in",
                       app.path("small.txt")));
    ASSERT_TRUE(app.alive()) << app.log();
  }
  umount(spool.c_str());
  fs::remove_all(spool);
}

}  // namespace
}  // namespace zep::testing
