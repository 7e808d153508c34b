#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/platform-posix.h"
#include "util/stop_request.h"

namespace zep {
namespace {

// A pipe whose reader takes nothing: a write that fills it blocks until a
// signal ends it.
class FullPipe {
 public:
  FullPipe() {
    EXPECT_EQ(pipe2(fds_, O_CLOEXEC), 0);
    const int flags = fcntl(fds_[1], F_GETFL);
    fcntl(fds_[1], F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, 'x');
    while (write(fds_[1], block.data(), block.size()) > 0) {
    }
    fcntl(fds_[1], F_SETFL, flags);
  }
  ~FullPipe() {
    close(fds_[0]);
    close(fds_[1]);
  }
  int writer() const { return fds_[1]; }

 private:
  int fds_[2] = {-1, -1};
};

// A stop that came before the write, when no signal is left to end a
// blocking one, ends it before it starts; the bytes stay the caller's.
TEST(WriteAllTest, AStopAlreadyAskedForEndsTheWriteBeforeItBlocks) {
  FullPipe pipe;
  StopRequest stop;
  stop.request(15);
  std::size_t written = 1;
  const Status status =
      os::write_all(pipe.writer(), "abc", 3, stop, nullptr, &written);
  EXPECT_TRUE(status.is_interrupted()) << status.message();
  EXPECT_EQ(written, 0u);
}

TEST(WriteAllTest, WritesEverythingWhenNoStopIsAsked) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  StopRequest stop;
  std::size_t written = 0;
  EXPECT_TRUE(os::write_all(fds[1], "abc", 3, stop, nullptr, &written).ok());
  EXPECT_EQ(written, 3u);
  char got[4] = {};
  EXPECT_EQ(read(fds[0], got, 3), 3);
  EXPECT_STREQ(got, "abc");
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace zep
