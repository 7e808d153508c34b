#include "printer/escp.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace zep {
namespace {

std::string sent(void (*send)(PrinterStream&)) {
  testing::MemoryDestination destination;
  PrinterStream printer(destination);
  send(printer);
  printer.close();
  return destination.bytes;
}

TEST(Escp, Sequences) {
  EXPECT_EQ(sent([](PrinterStream& p) { send_job_setup(p, false); }),
            std::string("\x1b\x6c\x05\x1b\x78\x00\x1b\x4d", 8));
  EXPECT_EQ(sent([](PrinterStream& p) { send_job_setup(p, true); }),
            std::string("\x1b\x6c\x05\x1b\x6b\x00\x1b\x78\x01\x1b\x4d", 11));
  EXPECT_EQ(sent(send_job_reset),
            std::string("\x1b\x50\x1b\x6c\x00\x1b\x78\x00", 8));
  EXPECT_EQ(sent(send_form_feed), "\x0c");
}

}  // namespace
}  // namespace zep
