#ifndef ZEP_PRINTER_ESCP_H_
#define ZEP_PRINTER_ESCP_H_

#include <string_view>

#include "printer/printer_stream.h"

namespace zep {

// Epson ESC/P codes, as the FX-850 takes them.
namespace escp {

inline constexpr char kFormFeed = '\x0c';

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

}  // namespace escp

void send_job_setup(PrinterStream& printer, bool nlq);
void send_job_reset(PrinterStream& printer);
void send_form_feed(PrinterStream& printer);

}  // namespace zep

#endif  // ZEP_PRINTER_ESCP_H_
