// Device destinations with what a machine without a printer has: a FIFO
// with a reader, and a pseudo-terminal in raw mode as a real character
// device, which can also go away part-way through a run.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "e2e/zep_fixture.h"

namespace zep::testing {
namespace {

// Reads `fd` until it ends, fails, or `limit` bytes have come (0: no limit)
// or nothing has come for ten seconds.
std::string read_from(int fd, std::size_t limit) {
  std::string got;
  char buffer[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0)
      return got;
    std::size_t want = sizeof buffer;
    if (limit > 0)
      want = std::min(want, limit - got.size());
    ssize_t n = read(fd, buffer, want);
    if (n <= 0)
      return got;
    got.append(buffer, static_cast<std::size_t>(n));
    if (limit > 0 && got.size() >= limit)
      return got;
  }
}

// A pseudo-terminal whose far side is set raw: bytes pass untranslated.
struct RawTerminal {
  RawTerminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
      return;
    device = ptsname(master);
    // Held open so that the terminal stays up between zep's open and ours.
    slave = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios mode;
    if (slave < 0 || tcgetattr(slave, &mode) != 0)
      return;
    cfmakeraw(&mode);
    ready = tcsetattr(slave, TCSANOW, &mode) == 0;
  }
  ~RawTerminal() {
    if (master >= 0)
      close(master);
    if (slave >= 0)
      close(slave);
  }
  int master = -1, slave = -1;
  std::string device;
  bool ready = false;
};

class DeviceTest : public ZepTest {
 protected:
  void SetUp() override {
    ZepTest::SetUp();
    // Larger than any kernel buffer, with CR LF and bare LF lines.
    std::string text;
    for (int i = 0; text.size() < (1 << 20); ++i)
      text += "line " + std::to_string(i) + (i % 3 ? "\r\n" : "\n");
    write_file(path("big.txt"), text);
    args_ = {"a.txt", "big.txt", "-h", "-n"};
    reference_ = by_file();
  }

  std::string by_file() {
    RunResult r = zep(args_);
    EXPECT_EQ(r.status, 0);
    return read_file(printer_path());
  }

  // Runs zep into `device` while `reader` takes what arrives.
  RunResult run_into(const std::string& device,
                     const std::function<std::string()>& reader,
                     std::string* received) {
    env_["ZEP_PRINTER"] = device;
    std::thread taker([&] { *received = reader(); });
    RunResult r = zep(args_);
    taker.join();
    return r;
  }

  std::vector<std::string> args_;
  std::string reference_;
};

TEST_F(DeviceTest, FifoWithAReader) {
  const std::string fifo = path("printer.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  RunResult r = run_into(
      fifo,
      [&] {
        int fd = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        std::string bytes = read_from(fd, 0);
        close(fd);
        return bytes;
      },
      &got);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(got, reference_);
  struct stat st;
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO must be written, not replaced";
}

struct TerminalCase {
  const char* name;
  bool unplugged;  // the device goes away after some bytes
};

TEST_F(DeviceTest, RawTerminalAsAPrinterDevice) {
  const TerminalCase cases[] = {{"delivered", false}, {"unplugged", true}};
  for (const TerminalCase& c : cases) {
    SCOPED_TRACE(c.name);
    RawTerminal terminal;
    ASSERT_TRUE(terminal.ready) << "no pseudo-terminal";
    const std::size_t cut = 100000;
    std::string got;
    RunResult r = run_into(
        terminal.device,
        [&] {
          std::string bytes =
              read_from(terminal.master, c.unplugged ? cut : reference_.size());
          if (c.unplugged) {
            close(terminal.master);
            terminal.master = -1;
          }
          return bytes;
        },
        &got);
    EXPECT_TRUE(r.out.starts_with(kBanner));
    if (c.unplugged) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "Cannot write to printer: Input/output error\n");
      EXPECT_EQ(got, reference_.substr(0, cut));
    } else {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      // Raw: every LF arrives alone, never turned into CR LF.
      EXPECT_EQ(got, reference_);
    }
  }
}

}  // namespace
}  // namespace zep::testing
