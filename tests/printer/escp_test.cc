/*
 * Checks the exact ESC/P bytes that job setup and reset put out, and the columns each pitch leaves
 * on a line. Each sender runs against a real stream over an in-memory destination, and what
 * arrives there is compared whole, so order counts as much as content.
 */
#include "printer/escp.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace zep {
namespace {

template <typename Send>
std::string sent(Send send) {
  testing::MemoryDestination destination;
  PrinterStream printer(destination);
  send(printer);
  // The stream buffers, so the bytes are complete only once close() has flushed them.
  printer.close();
  return destination.bytes;
}

TEST(Escp, Sequences) {
  // Explicit lengths keep the NUL parameters, which would otherwise end the literal. Default setup
  // picks elite, ESC M.
  EXPECT_EQ(sent([](PrinterStream& p) { send_job_setup(p, {}); }),
            std::string("\x1b\x6c\x05\x1b\x78\x00\x1b\x4d", 8));
  EXPECT_EQ(sent([](PrinterStream& p) { send_job_setup(p, {.nlq = true}); }),
            std::string("\x1b\x6c\x05\x1b\x6b\x00\x1b\x78\x01\x1b\x4d", 11));
  EXPECT_EQ(sent([](PrinterStream& p) { send_job_reset(p, {}); }),
            std::string("\x1b\x50\x1b\x6c\x00\x1b\x78\x00", 8));
  EXPECT_EQ(sent(send_form_feed), "\x0c");
}

// The reset when asked first, the margin at pica, then the pitch, then
// the form; a condensed job's reset cancels condensed.
TEST(Escp, PitchAndFormLength) {
  const std::string margin("\x1bl\x05\x1bx\x00", 6);
  const std::string reset("\x1bP\x1bl\x00\x1bx\x00", 8);
  struct Case {
    JobSetup setup;
    std::string setup_bytes, reset_bytes;
    // What fits in 7.5 in: 10 an inch at pica gives 75, 12 at elite 90.
    int columns;
  } const cases[] = {
      {{.pitch = Pitch::pica}, margin + "\x1bP", reset, 75},
      {{.pitch = Pitch::elite}, margin + "\x1bM", reset, 90},
      {{.pitch = Pitch::condensed_pica}, margin + "\x1bP\x0f", "\x12" + reset,
       128},
      {{.pitch = Pitch::condensed_elite}, margin + "\x1bM\x0f",
       "\x12" + reset, 150},
      {{.form_lines = 72}, margin + "\x1bM\x1b" "C\x48", reset, 90},
      {{.form_lines = 33}, margin + "\x1bM\x1b" "C\x21", reset, 90},
      // The driver routes' jobs start from the printer's reset.
      {{.pitch = Pitch::condensed_pica, .reset_first = true},
       "\x1b@" + margin + "\x1bP\x0f", "\x12" + reset, 128},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sent([&](PrinterStream& p) { send_job_setup(p, c.setup); }),
              c.setup_bytes);
    // Reset takes the same setup, since only condensed jobs need the leading DC2.
    EXPECT_EQ(sent([&](PrinterStream& p) { send_job_reset(p, c.setup); }),
              c.reset_bytes);
    EXPECT_EQ(line_columns(c.setup.pitch), c.columns);
  }
}

}  // namespace
}  // namespace zep
