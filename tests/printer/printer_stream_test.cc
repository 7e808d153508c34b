#include "printer/printer_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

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

// A long listing's stream, as pieces of every size up to a few hundred
// bytes, some through reserve() and commit(): about 5 MB.
std::string write_listing(PrinterStream& printer) {
  std::string expected;
  for (int i = 0; expected.size() < (5u << 20); ++i) {
    const std::string piece =
        std::to_string(i) + std::string(i % 300, 'a' + i % 26) + "\n";
    if (i % 3 == 0) {
      if (char* room = printer.reserve(piece.size())) {
        std::memcpy(room, piece.data(), piece.size());
        printer.commit(piece.size());
      }
    } else {
      printer.write(piece);
    }
    expected += piece;
  }
  return expected;
}

// With the run's stop request and a destination that may be written from
// any thread, full blocks go to it from a thread of their own: every byte
// in order, in writes of a block, and flush() returns only once every byte
// before it is there, which the console's order stands on.
TEST(ThreadedPrinterStream, KeepsEveryByteInOrderAndFlushWaitsForThem) {
  MemoryDestination destination;
  destination.any_thread = true;
  StopRequest stop;
  PrinterStream printer(destination, PrinterStream::kBufferSize, &stop);
  std::string expected = write_listing(printer);
  ASSERT_TRUE(printer.flush());
  EXPECT_EQ(destination.bytes, expected);
  expected += write_listing(printer);
  printer.write("end");
  expected += "end";
  EXPECT_TRUE(printer.close());
  EXPECT_EQ(destination.bytes, expected);
  EXPECT_EQ(destination.closes, 1);
  EXPECT_EQ(destination.largest_write, PrinterStream::kThreadedBlockSize);
  EXPECT_LT(destination.writes, 20);
}

// A write that fails on the thread fails the stream at the next block or
// flush, with its reason; nothing after it is written, and the
// destination is still closed.
TEST(ThreadedPrinterStream, AFailureOnTheThreadSticks) {
  MemoryDestination destination;
  destination.any_thread = true;
  destination.fail_after_bytes = 1536 * 1024;
  StopRequest stop;
  PrinterStream printer(destination, PrinterStream::kBufferSize, &stop);
  write_listing(printer);
  EXPECT_FALSE(printer.flush());
  EXPECT_EQ(printer.error().message(),
            "Cannot write to printer: No space left on device");
  EXPECT_EQ(destination.bytes.size(), destination.fail_after_bytes);
  printer.write("more");
  EXPECT_FALSE(printer.close());
  EXPECT_EQ(destination.closes, 1);
}

struct InterruptCase {
  const char* name;
  bool blocked;  // the printer takes nothing until the stop
};

// After an interrupt, the device gets every byte the stream took, in
// order: what the interrupted write left, the blocks still queued, the
// block being filled, then the reset. Interrupted on the thread's own
// write part-way, or while a printer that takes nothing holds it and the
// stream waits for a free block (the stop asked for from elsewhere, as
// the signal handler does).
TEST(ThreadedPrinterStream, AnInterruptHandsOnTheRestInOrder) {
  const InterruptCase cases[] = {{"part_way", false}, {"blocked", true}};
  for (const InterruptCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDestination destination;
    destination.any_thread = true;
    StopRequest stop;
    std::thread stopper;
    if (c.blocked) {
      destination.blocks_until_stopped = &stop;
      stopper = std::thread([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.request(2);
      });
    } else {
      destination.fail_after_bytes = 1536 * 1024;
      destination.stop_after_bytes = &stop;
      destination.keeps_undelivered = true;
    }
    PrinterStream printer(destination, PrinterStream::kBufferSize, &stop);
    const std::string written = write_listing(printer);
    EXPECT_FALSE(printer.flush());
    EXPECT_TRUE(printer.error().is_interrupted());
    if (stopper.joinable())
      stopper.join();
    EXPECT_TRUE(printer.finish_after_interrupt("RESET", [] {}));
    const std::string& got = destination.bytes;
    ASSERT_TRUE(got.ends_with("RESET"));
    const std::string listed = got.substr(0, got.size() - 5);
    EXPECT_TRUE(written.starts_with(listed)) << "in order, nothing lost";
    // More than the block the thread held: what came after it too.
    EXPECT_GT(listed.size(), PrinterStream::kThreadedBlockSize);
    EXPECT_EQ(destination.deliveries, 1);
    EXPECT_EQ(destination.closes, 1);
  }
}

// A cancel abandons what the thread holds, even a write the printer never
// takes, and reaches the destination.
TEST(ThreadedPrinterStream, ACancelAbandonsABlockedWrite) {
  MemoryDestination destination;
  destination.any_thread = true;
  destination.finishes = false;
  StopRequest stop;
  destination.blocks_until_stopped = &stop;
  PrinterStream printer(destination, PrinterStream::kBufferSize, &stop);
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.request(15);
  });
  write_listing(printer);
  EXPECT_FALSE(printer.ok());
  stopper.join();
  printer.cancel(15);
  EXPECT_EQ(destination.cancels, 1);
  EXPECT_EQ(destination.cancel_signal, 15);
  EXPECT_EQ(destination.bytes, "");
}

}  // namespace
}  // namespace zep
