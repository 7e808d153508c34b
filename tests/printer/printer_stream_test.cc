#include "printer/printer_stream.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace zep {
namespace {

using testing::MemoryDestination;

TEST(PrinterStream, NothingWrittenNeverOpens) {
  MemoryDestination destination;
  PrinterStream printer(destination);
  EXPECT_TRUE(printer.flush());
  EXPECT_TRUE(printer.close());
  EXPECT_EQ(destination.opens, 0);
  EXPECT_EQ(destination.closes, 0);
}

TEST(PrinterStream, BuffersAndKeepsOrder) {
  MemoryDestination destination;
  PrinterStream printer(destination);
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    std::string chunk = std::to_string(i) + std::string(i % 300, 'x') + "\n";
    printer.write(chunk);
    expected += chunk;
  }
  printer.write(std::string(PrinterStream::kBufferSize * 2 + 5, 'y'));
  expected += std::string(PrinterStream::kBufferSize * 2 + 5, 'y');
  EXPECT_TRUE(printer.close());
  EXPECT_EQ(destination.bytes, expected);
  EXPECT_EQ(destination.opens, 1);
  EXPECT_EQ(destination.closes, 1);
  EXPECT_LT(destination.writes, 40) << "large writes, not one per line";
}

TEST(PrinterStream, ReserveFlushesWhenFullAndFailsAfterAnError) {
  MemoryDestination destination;
  PrinterStream printer(destination);
  printer.write(std::string(PrinterStream::kBufferSize - 3, 'a'));
  char* room = printer.reserve(10);
  ASSERT_NE(room, nullptr);
  std::memcpy(room, "0123456789", 10);
  printer.commit(10);
  EXPECT_TRUE(printer.close());
  EXPECT_EQ(destination.bytes,
            std::string(PrinterStream::kBufferSize - 3, 'a') + "0123456789");

  MemoryDestination failing;
  failing.fail_open = true;
  PrinterStream broken(failing);
  EXPECT_EQ(broken.reserve(10), nullptr);
}

TEST(PrinterStream, OpenFailureSticks) {
  MemoryDestination destination;
  destination.fail_open = true;
  PrinterStream printer(destination);
  printer.write("abc");
  EXPECT_FALSE(printer.ok());
  EXPECT_EQ(printer.error().message(), "Cannot open printer: mem: cannot");
  printer.write("def");
  EXPECT_FALSE(printer.close());
  EXPECT_EQ(destination.opens, 1);
  EXPECT_EQ(destination.writes, 0);
}

TEST(PrinterStream, WriteFailureSticksAndStillCloses) {
  MemoryDestination destination;
  destination.fail_after_bytes = 2;
  PrinterStream printer(destination);
  printer.write("abc");
  EXPECT_FALSE(printer.flush());
  EXPECT_EQ(printer.error().message(),
            "Cannot write to printer: No space left on device");
  printer.write("more");
  EXPECT_FALSE(printer.close());
  EXPECT_EQ(destination.writes, 1);
  EXPECT_EQ(destination.closes, 1);
}

}  // namespace
}  // namespace zep
