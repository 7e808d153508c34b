#ifndef ZEP_PRINTER_ESCP_H_
#define ZEP_PRINTER_ESCP_H_

#include <string_view>

#include "printer/printer_stream.h"

namespace zep {

// Epson ESC/P codes, as the FX-850 takes them.
namespace escp {

inline constexpr char kFormFeed = '\x0c';

// ESC @: the printer's settings as at power-on.
inline constexpr std::string_view kInitialize{"\x1b@", 2};

// Left margin at column 5, then draft or near letter quality (Roman), then
// elite pitch: in that order, the margin before the quality before the pitch.
inline constexpr std::string_view kSetupDraft{"\x1bl\x05\x1bx\x00\x1bM", 8};
inline constexpr std::string_view kSetupNlq{
    "\x1bl\x05\x1bk\x00\x1bx\x01\x1bM", 11};
// Pica pitch, left margin 0, draft: what the printer had before the job.
inline constexpr std::string_view kReset{"\x1bP\x1bl\x00\x1bx\x00", 8};
// ESC t 1: bytes 0x80 to 0xFF from the Epson Extended Graphics table, which
// is code page 437, whatever the printer's switches chose; then ESC 6, so
// that 0x80 to 0x9F print as its letters (é is 0x82, è 0x8A) instead of
// acting as the high-bit twins of the control codes (0x8A a line feed).
inline constexpr std::string_view kGraphicsTable{"\x1bt\x01\x1b" "6", 5};

// The print line's geometry, in 1/240 inch: the 8-inch line, ZEP's left
// margin of 5 pica columns, and the tab stops every 8 pica columns from
// the margin, where the printer keeps them whatever the pitch.
inline constexpr int kUnitsPerInch = 240;
inline constexpr int kLineEnd = 8 * kUnitsPerInch;
inline constexpr int kMargin = kUnitsPerInch / 2;
inline constexpr int kTabStep = 8 * kUnitsPerInch / 10;

}  // namespace escp

// Characters an inch: 10 (pica), 12 (elite, the command's), about 17
// (condensed pica, SI) and 20 (condensed elite).
enum class Pitch { pica, elite, condensed_pica, condensed_elite };

// How wide a character is at `pitch`, in 1/240 inch.
int character_width(Pitch pitch);
// How many characters fit between ZEP's margin and the end of the line.
int line_columns(Pitch pitch);

// A form of 11 inches, 66 lines at 6 an inch: the printer's default, which
// needs no ESC C.
inline constexpr int kDefaultFormLines = 66;

// What a job's set-up selects.
struct JobSetup {
  bool nlq = false;
  Pitch pitch = Pitch::elite;
  int form_lines = kDefaultFormLines;  // ESC C n for any other length
  // When set (1/100 mm), the form's exact length, which ESC C n or
  // ESC C NUL n sets, or, when the printer cannot hold it, the nearest
  // longer one (printer/form_feeds.h); no ESC C for 66 lines still.
  int form_length = 0;
  bool reset_first = false;            // ESC @ before the rest
};

// The reset when asked, the margin, the quality, the pitch, then the form
// length.
void send_job_setup(PrinterStream& printer, const JobSetup& setup);
// The reset sequence; a job that set condensed cancels it first (DC2).
void send_job_reset(PrinterStream& printer, const JobSetup& setup);
void send_form_feed(PrinterStream& printer);

}  // namespace zep

#endif  // ZEP_PRINTER_ESCP_H_
