#include "platform/file_destination.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zep::os {
namespace {

// A destination whose writes each take the next count of bytes and are
// then interrupted, and whose delivery takes everything.
class InterruptedDestination : public FileDestination {
 public:
  InterruptedDestination(std::vector<std::size_t> takes,
                         const StopRequest& stop)
      : FileDestination("printer", {}, stop), takes_(std::move(takes)) {}

  std::string written;    // by the writes, in order
  std::string delivered;  // by the delivery after the interrupt

 private:
  Status open_path(const std::string&) override { return {}; }
  Status open_standard_output() override { return {}; }
  Status release() override { return {}; }
  bool held() const override { return true; }
  Status write_held(const char* data, std::size_t size,
                    std::size_t* done) override {
    const std::size_t take = std::min(takes_.at(next_++), size);
    written.append(data, take);
    *done = take;
    return Status::interrupted(15);
  }
  Status deliver(std::string_view data, Delivery&) override {
    delivered.append(data);
    return {};
  }

  std::vector<std::size_t> takes_;
  std::size_t next_ = 0;
};

// Every byte reaches the printer once and in order however the writes
// before the delivery were cut short: a second interrupted write (another
// thread's block after the writer's) once took the place of the first's
// rest.
TEST(FileDestinationTest, WhatEachInterruptedWriteLeftIsDeliveredInOrder) {
  StopRequest stop;
  stop.request(15);
  InterruptedDestination destination({2, 0}, stop);
  EXPECT_TRUE(destination.write("abcdef", 6).is_interrupted());
  EXPECT_TRUE(destination.write("ghi", 3).is_interrupted());
  EXPECT_TRUE(destination.deliver_after_interrupt("RESET", 5, [] {}).ok());
  EXPECT_EQ(destination.written + destination.delivered, "abcdefghiRESET");
}

}  // namespace
}  // namespace zep::os
