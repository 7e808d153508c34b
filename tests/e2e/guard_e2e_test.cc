// What a hostile or unlucky run must not do: overwrite an input, print a
// partial job, hang on a signal, spill console text into the printer,
// lose a reset, run a program from the current directory, or let a name
// rewrite the terminal. Each case checks the message, the exit status and
// what the printer received.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "e2e/zep_fixture.h"

namespace zep::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Runs zep through /bin/sh, which first runs `prelude` (a ulimit, a
// redirection) and then execs zep with `args`.
RunResult run_in_shell(const std::string& prelude,
                       const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env,
                       const std::string& cwd) {
  RunOptions options;
  options.wrapper = {"/bin/sh", "-c", prelude + "; exec \"$0\" \"$@\""};
  return run_zep(args, env, cwd, options);
}

std::string big_listing_text() {
  std::string text;
  for (int i = 0; text.size() < (4 << 20); ++i)
    text += "line " + std::to_string(i) + "\r\n";
  return text;
}

void wait_until(const std::function<bool()>& ready) {
  for (int i = 0; i < 5000 && !ready(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Waits until a thread of `pid` is blocked in system call `number`
// (x86-64 numbering; /proc/PID/task/TID/syscall starts with it), so that a
// signal finds it there and not still starting up: the main thread, or
// the one that writes a long listing's blocks. Fails the test when none
// gets there.
void wait_in_syscall(pid_t pid, long number) {
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  bool there = false;
  wait_until([&] {
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator(tasks, error))
      if (read_file((task.path() / "syscall").string())
              .starts_with(std::to_string(number) + " "))
        return there = true;
    return false;
  });
  EXPECT_TRUE(there) << "no thread of " << pid << " in system call " << number;
}

constexpr long kWrite = 1, kPoll = 7, kOpenat = 257, kWait4 = 61;

TEST_F(ZepTest, AFileToPrintIsNeverTheDestination) {
  write_file(path("same.txt"), "hello\r\n");
  const std::string refused =
      "Cannot open printer: " + path("same.txt") + ": is also a file to print\n";
  env_["ZEP_PRINTER"] = path("same.txt");
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"same.txt"}, {"b.txt", "same.txt", "-n"}, {"*.TXT"}}) {
    SCOPED_TRACE(args.front());
    RunResult r = zep(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err, refused);
    EXPECT_EQ(read_file(path("same.txt")), "hello\r\n");
  }

  // Through a hard link, or on standard output appended to the input.
  fs::create_hard_link(path("same.txt"), path("link.prn"));
  env_["ZEP_PRINTER"] = path("link.prn");
  EXPECT_EQ(zep({"same.txt"}).status, 1);
  env_["ZEP_PRINTER"] = "-";
  RunResult r = run_in_shell("exec >>same.txt", {"same.txt"}, env_,
                             dir_.string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kBanner +
                       "Cannot open printer: standard output: is also a file "
                       "to print\n");
  EXPECT_EQ(read_file(path("same.txt")), "hello\r\n");
}

TEST_F(ZepTest, ClosedStandardStreamsKeepConsoleTextOffThePrinter) {
  RunResult r = run_in_shell("exec >&- 2>&-", {"a.txt", "missing.txt", "a.txt"},
                             env_, dir_.string());
  EXPECT_EQ(r.status, 1);
  const std::string a = kSetup + "alpha\nbeta\n" + kReset + "\f";
  EXPECT_EQ(printed(), a + a);

  env_["ZEP_PRINTER"] = "-";
  r = run_in_shell("exec >&-", {"a.txt"}, env_, dir_.string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kBanner +
                       "Cannot open printer: standard output: Bad file "
                       "descriptor\n");
}

TEST_F(ZepTest, AFileSizeLimitIsAReportedWriteError) {
  write_file(path("big.txt"), big_listing_text());
  RunResult r = run_in_shell("ulimit -f 100", {"big.txt"}, env_, dir_.string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kBanner + "Printing file: big.txt . . .");
  EXPECT_EQ(r.err, "Cannot write to printer: File too large\n");
  EXPECT_EQ(fs::file_size(printer_path()), 100u * 512);
}

TEST_F(ZepTest, MessagesShowControlCharactersAsQuestionMarks) {
  env_["ZEP_PRINTER"] = path("no\x1b[2Jdir/out.prn");
  RunResult r = zep({"a.txt", "e\x1b]0;x\x07" "c\xc2\x9bq.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, "Cannot open printer: " + path("no?[2Jdir/out.prn") +
                       ": No such file or directory\n");
  env_["ZEP_PRINTER"] = printer_path();
  r = zep({"e\x1b]0;x\x07" "c\xc2\x9bq.txt"});
  EXPECT_EQ(r.err, "Cannot open input file: e?]0;x?c?q.txt");
}

// A name that leads into /dev, by a link or through a directory that is
// not there (/dev/usb with no USB printer plugged in), is never created.
TEST_F(ZepTest, AMissingDeviceIsNeverCreated) {
  const std::string id = std::to_string(getpid());
  const std::string device = "/dev/zep-e2e-no-such-printer-" + id;
  const std::string in_missing_dir = "/dev/zep-e2e-no-such-dir-" + id + "/lp0";
  fs::create_symlink(device, path("link"));
  fs::create_symlink("link", path("link-to-link"));
  fs::create_directory(path("dir"));
  fs::create_symlink("/dev", path("dir/devices"));
  struct Case {
    std::string printer, created;
  } const cases[] = {
      {device, device},
      {path("link"), device},
      {path("link-to-link"), device},
      {"link", device},
      {path("dir/devices/zep-e2e-no-such-printer-" + id), device},
      {in_missing_dir, in_missing_dir},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    env_["ZEP_PRINTER"] = c.printer;
    RunResult r = zep({"a.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot open printer: " + c.printer +
                         ": No such file or directory; check that the "
                         "printer is plugged in and switched on, and that "
                         "you are in group lp\n");
    EXPECT_FALSE(fs::exists(c.created));
    fs::remove(c.created);
  }
}

// On Linux a DOS port name is not a printer: it would be a file of that
// name, and nothing printed.
TEST_F(ZepTest, ADosPortNameIsNoPrinterHere) {
  for (const char* port : {"LPT1", "PRN", "com1:", "LPT2"}) {
    SCOPED_TRACE(port);
    env_["ZEP_PRINTER"] = port;
    RunResult r = zep({"a.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("Cannot open printer: ") + port +
                         ": a DOS port name; on Linux name the device "
                         "(/dev/usb/lp0, /dev/lp0), or leave ZEP_PRINTER "
                         "unset for the default queue\n");
    EXPECT_FALSE(fs::exists(path(port)));
  }
}

TEST_F(ZepTest, SettingsThatSayWhatIsWrong) {
  struct Case {
    const char* epoch;
    const char* warning;
  } const cases[] = {
      {"-9223372036854775808", "a negative number of seconds"},
      {"253402300800", "past the end of the year 9999"},
      {"12abc", "not a whole number of seconds"},
  };
  for (const Case& c : cases) {
    env_["SOURCE_DATE_EPOCH"] = c.epoch;
    RunResult r = zep({"b.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, std::string("Ignoring SOURCE_DATE_EPOCH: ") + c.warning +
                         ": " + c.epoch + "\n");
  }
  env_["SOURCE_DATE_EPOCH"] = kEpoch;
  // A '|' with no command fails the same way every time.
  for (int i = 0; i < 5; ++i) {
    for (const char* setting : {"|", "|  "}) {
      env_["ZEP_PRINTER"] = setting;
      RunResult r = zep({"a.txt"});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, kBanner);
      EXPECT_EQ(r.err,
                "Cannot open printer: |: ZEP_PRINTER names no command after "
                "the '|'\n");
    }
  }
}

TEST_F(ZepTest, NothingRunsFromTheCurrentDirectory) {
  // An lp in the current directory must never run: the spooler is reached
  // through libcups, and a command through /bin/sh.
  write_file(path("lp"), "#!/bin/sh\ntouch hijacked\ncat >/dev/null\n");
  fs::permissions(path("lp"), fs::perms::owner_all);
  for (const char* path_value : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
    std::map<std::string, std::string> env = env_;
    env.erase("ZEP_PRINTER");
    env["CUPS_SERVER"] = "127.0.0.1:1";  // a spooler that is not there
    if (path_value)
      env["PATH"] = path_value;
    else
      env.erase("PATH");
    RunResult r = run_zep({"a.txt"}, env, dir_.string());
    EXPECT_FALSE(fs::exists(path("hijacked"))) << r.err;
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot be reached"), std::string::npos) << r.err;
  }
}

// Where libcups is missing, the spooler says so and what else will do,
// and every other destination still works. The library is hidden by a
// mount in a namespace of zep's own, which needs root (CI runs as root).
TEST_F(ZepTest, WithoutTheCupsLibraryOnlyTheSpoolerFails) {
  int status = 0;
  const std::string library = command_output(
      "/sbin/ldconfig -p | sed -n 's/.*libcups\\.so\\.2 .*=> //p' | head -n 1",
      &status);
  command_output("unshare -m true 2>/dev/null", &status);
  if (library.empty() || status != 0)
    GTEST_SKIP() << "needs libcups2 and a mount namespace (root)";
  RunOptions hidden;
  hidden.wrapper = {"/usr/bin/unshare", "-m", "/bin/sh", "-c",
                    "mount --bind /dev/null " +
                        library.substr(0, library.size() - 1) +
                        " && exec \"$0\" \"$@\""};

  std::map<std::string, std::string> env = env_;
  env.erase("ZEP_PRINTER");
  RunResult r = run_zep({"a.txt"}, env, dir_.string(), hidden);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with(
      "Cannot open printer: the CUPS library cannot be loaded ("))
      << r.err;
  EXPECT_NE(r.err.find("); install libcups2, or set ZEP_PRINTER to a "
                       "device, a file or |COMMAND\n"),
            std::string::npos)
      << r.err;

  r = run_zep({"a.txt", "-l"}, env_, dir_.string(), hidden);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(printed(), kSetup + "alpha\nbeta\n" + kReset);
}

// A file that says it is empty while it has content, as files in /proc
// do, is read to its real end.
TEST_F(ZepTest, AFileThatUnderstatesItsSizeIsReadWhole) {
  const std::string version = read_file("/proc/version");
  ASSERT_FALSE(version.empty());
  ASSERT_EQ(fs::file_size("/proc/version"), 0u);
  RunResult r = zep({"/proc/version", "-l"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(printed(), kSetup + version + kReset);
}

struct StopCase {
  const char* name;
  int signal;
  std::string command;  // the printer command
};

// The file to print is a FIFO whose writer stays open until zep has been
// stopped: zep is still listing when the signal comes, however busy the
// machine, and its printer command has had part of the job.
TEST_F(ZepTest, AStoppedCommandPrintsNoPartialJob) {
  const std::string text = big_listing_text();
  // The writer's last write may meet a zep already gone.
  const auto old_pipe = signal(SIGPIPE, SIG_IGN);
  // The shell forks the inner one, which outlives a shell killed alone: it
  // would see the end of the listing and write END after it, as lp would
  // submit the partial job.
  const std::string command = "|sh -c 'cat; echo END' > piped.prn; :";
  // A command that ignores the stop: it sees the end of its input only
  // if the pipe closes before the group is killed.
  const std::string deaf =
      "|trap '' INT TERM HUP; cat > piped.prn && echo END >> piped.prn";
  const std::string nohup =
      "|nohup sh -c 'cat; echo END' > piped.prn 2>/dev/null";
  const StopCase cases[] = {
      {"sigterm", SIGTERM, command},
      {"sighup", SIGHUP, command},
      {"sigquit", SIGQUIT, command},
      {"ignored_sigint", SIGINT, deaf},
      {"ignored_sigterm", SIGTERM, deaf},
      {"nohup_sighup", SIGHUP, nohup},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path("piped.prn"));
    fs::remove(path("big.txt"));
    ASSERT_EQ(mkfifo(path("big.txt").c_str(), 0600), 0);
    std::atomic<bool> stopped = false;
    std::thread writer([&] {
      // Opened without blocking, so that a zep that never reads it does
      // not hold the test: no reader yet is ENXIO.
      int fd = -1;
      while (!stopped &&
             (fd = open(path("big.txt").c_str(), O_WRONLY | O_NONBLOCK)) < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (fd < 0)
        return;
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      for (std::size_t at = 0; at < text.size();) {
        const ssize_t n = write(fd, text.data() + at, text.size() - at);
        if (n <= 0)
          break;
        at += static_cast<std::size_t>(n);
      }
      while (!stopped)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      close(fd);
    });
    env_["ZEP_PRINTER"] = c.command;
    RunningZep running = start_zep({"big.txt"}, env_, dir_.string());
    wait_until([&] {
      return fs::exists(path("piped.prn")) && fs::file_size(path("piped.prn")) > 0;
    });
    kill(running.pid, c.signal);
    RunResult r = finish_zep(running);
    stopped = true;
    writer.join();
    EXPECT_EQ(r.status, 128 + c.signal);
    EXPECT_EQ(r.err, "");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string got = read_file(path("piped.prn"));
    EXPECT_EQ(got.find("END"), std::string::npos) << "the job went on";
    EXPECT_TRUE(got.starts_with(kSetup));
  }
  signal(SIGPIPE, old_pipe);
}

TEST_F(ZepTest, AStopEndsTheWaitForACommandThatDoesNotEnd) {
  env_["ZEP_PRINTER"] = "|cat >/dev/null; sleep 100";
  RunningZep running = start_zep({"a.txt"}, env_, dir_.string());
  // zep has closed the pipe and waits for the command.
  wait_in_syscall(running.pid, kWait4);
  Clock::time_point sent = Clock::now();
  kill(running.pid, SIGINT);
  RunResult r = finish_zep(running);
  EXPECT_EQ(r.status, 128 + SIGINT);
  EXPECT_LT(Clock::now() - sent, std::chrono::seconds(4))
      << "zep must not wait out the command";
  EXPECT_EQ(r.out, kBanner + progress("a.txt"));
}

TEST_F(ZepTest, AStopWhileOpeningAnInputFifoSaysNothingMore) {
  ASSERT_EQ(mkfifo(path("in.fifo").c_str(), 0600), 0);
  RunningZep running = start_zep({"in.fifo"}, env_, dir_.string());
  wait_in_syscall(running.pid, kOpenat);
  kill(running.pid, SIGINT);
  RunResult r = finish_zep(running);
  EXPECT_EQ(r.status, 128 + SIGINT);
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(printed());
}

// A FIFO as the printer, its reader a shell that holds it open and reads
// only when told: a printer that is busy, or switched off.
class SlowPrinterTest : public ZepTest {
 protected:
  void SetUp() override {
    ZepTest::SetUp();
    ASSERT_EQ(mkfifo(path("lp.fifo").c_str(), 0600), 0);
    write_file(path("big.txt"), big_listing_text());
    env_["ZEP_PRINTER"] = path("lp.fifo");
  }

  // The reader opens the FIFO and waits until `go` exists, then copies it
  // all into received.prn.
  pid_t start_reader() {
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir_.c_str()) != 0)
        _exit(126);
      execl("/bin/sh", "sh", "-c",
            "exec 3<lp.fifo; while [ ! -e go ]; do sleep 0.05; done; "
            "cat <&3 > received.prn",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
};

TEST_F(SlowPrinterTest, AnInterruptFinishesTheBufferAndTheReset) {
  pid_t reader = start_reader();
  RunningZep running = start_zep({"big.txt"}, env_, dir_.string());
  wait_in_syscall(running.pid, kWrite);  // the printer takes nothing
  kill(running.pid, SIGINT);
  wait_in_syscall(running.pid, kPoll);  // delivering, waiting for room
  write_file(path("go"), "");  // the printer takes bytes again
  RunResult r = finish_zep(running);
  int status = 0;
  waitpid(reader, &status, 0);
  EXPECT_EQ(r.status, 128 + SIGINT);
  EXPECT_EQ(r.out, kBanner + "Printing file: big.txt . . .");
  EXPECT_EQ(r.err,
            "Interrupted: sending the rest of the buffer and the reset; "
            "interrupt again to stop at once\n");
  std::string got = read_file(path("received.prn"));
  ASSERT_TRUE(got.ends_with(kReset)) << got.size();
  // Every byte up to the interrupt, in order, then the reset.
  env_["ZEP_PRINTER"] = printer_path();
  ASSERT_EQ(zep({"big.txt"}).status, 0);
  EXPECT_TRUE(read_file(printer_path())
                  .starts_with(got.substr(0, got.size() - kReset.size())));
}

TEST_F(SlowPrinterTest, ASecondInterruptAbandonsTheDelivery) {
  pid_t reader = start_reader();
  RunningZep running = start_zep({"big.txt"}, env_, dir_.string());
  wait_in_syscall(running.pid, kWrite);
  kill(running.pid, SIGINT);
  wait_in_syscall(running.pid, kPoll);
  Clock::time_point second = Clock::now();
  kill(running.pid, SIGINT);
  RunResult r = finish_zep(running);
  EXPECT_LT(Clock::now() - second, std::chrono::seconds(2));
  EXPECT_EQ(r.status, 128 + SIGINT);
  EXPECT_EQ(r.err,
            "Interrupted: sending the rest of the buffer and the reset; "
            "interrupt again to stop at once\n"
            "Cannot write to printer: interrupted again; the rest of the "
            "listing and the reset were not sent\n");
  kill(reader, SIGKILL);
  waitpid(reader, nullptr, 0);
}

TEST_F(SlowPrinterTest, APrinterThatTakesNothingIsGivenUpOn) {
  pid_t reader = start_reader();
  RunningZep running = start_zep({"big.txt"}, env_, dir_.string());
  wait_in_syscall(running.pid, kWrite);
  kill(running.pid, SIGTERM);
  RunResult r = finish_zep(running);
  EXPECT_EQ(r.status, 128 + SIGTERM);
  EXPECT_EQ(r.err,
            "Interrupted: sending the rest of the buffer and the reset; "
            "interrupt again to stop at once\n"
            "Cannot write to printer: the printer took nothing for 10 "
            "seconds; the rest of the listing and the reset were not sent\n");
  kill(reader, SIGKILL);
  waitpid(reader, nullptr, 0);
}

}  // namespace
}  // namespace zep::testing
