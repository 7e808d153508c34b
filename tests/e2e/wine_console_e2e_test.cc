// zep.exe under Wine at a terminal, where Wine's console turns a typed
// Ctrl-C into the console's Ctrl-C event: the run stops as it does on
// Linux. The Windows build is made apart; scripts/test names it in
// ZEP_WINDOWS_EXE.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "e2e/zep_fixture.h"

namespace zep::testing {
namespace {

// A path as Wine's Z: drive shows it.
std::string windows_path(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

struct ConsoleRun {
  int status = -1;
  std::string console;  // all the terminal showed
};

class WineConsoleTest : public ZepTest {
 protected:
  void SetUp() override {
    ZepTest::SetUp();
    const char* exe = std::getenv("ZEP_WINDOWS_EXE");
    if (exe == nullptr || *exe == '\0')
      GTEST_SKIP() << "set ZEP_WINDOWS_EXE to a built zep.exe";
    exe_ = exe;
    std::string text;
    for (int i = 0; text.size() < (8 << 20); ++i)
      text += "line " + std::to_string(i) + "\r\n";
    write_file(path("big.txt"), text);
  }

  // Runs zep.exe on a terminal of its own and types Ctrl-C once `ready`
  // returns true, or after 20 seconds.
  ConsoleRun run_and_interrupt(const std::string& printer,
                               const std::function<bool()>& ready) {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    std::string device = ptsname(master);
    pid_t pid = fork();
    if (pid == 0) {
      setsid();
      int slave = open(device.c_str(), O_RDWR);
      dup2(slave, 0);
      dup2(slave, 1);
      dup2(slave, 2);
      if (chdir(dir_.c_str()) != 0)
        _exit(126);
      setenv("ZEP_PRINTER", printer.c_str(), 1);
      setenv("SOURCE_DATE_EPOCH", kEpoch.c_str(), 1);
      execl(ZEP_WINE_RUN, ZEP_WINE_RUN, exe_.c_str(), "big.txt",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    ConsoleRun run;
    std::thread reader([&] {
      char buffer[4096];
      ssize_t n;
      while ((n = read(master, buffer, sizeof buffer)) > 0)
        run.console.append(buffer, static_cast<std::size_t>(n));
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ready() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(write(master, "\x03", 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    close(master);
    reader.join();
    return run;
  }

  std::string exe_;
};

// A printer command that has stopped taking data: Ctrl-C ends it and all
// it started, nothing of the job is finished, and zep exits with 130.
TEST_F(WineConsoleTest, CtrlCEndsAHeldPrinterCommand) {
  std::string tool =
      (fs::path(exe_).parent_path() / "tests/win32/copy_stdin.exe").string();
  // Built in steps: g++ 12 at -O3 warns of an overlap in "|" + a
  // temporary that is not there (-Wrestrict).
  std::string hold = "|";
  hold += windows_path(tool);
  hold += " --hold";
  auto started = std::chrono::steady_clock::now();
  ConsoleRun run = run_and_interrupt(hold, [&] {
    // By then zep has filled the pipe and waits in WriteFile.
    return std::chrono::steady_clock::now() - started > std::chrono::seconds(3);
  });
  EXPECT_EQ(run.status, 130) << run.console;
  EXPECT_NE(run.console.find("Printing file: big.txt . . ."), std::string::npos)
      << run.console;
  EXPECT_EQ(run.console.find("Done."), std::string::npos) << run.console;
}

}  // namespace
}  // namespace zep::testing
