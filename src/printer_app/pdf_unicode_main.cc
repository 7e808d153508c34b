// zep-pdf-unicode IN.pdf OUT.pdf: a copy of IN whose TrueType fonts that
// show glyph numbers say which letters they draw, for Poppler to read the
// text of pages CUPS's texttopdf made from UTF-8. The printer application
// runs it, bounded, on a job's document.

#include <cstdio>

#include "printer_app/pdf_unicode_maps.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: %s IN.pdf OUT.pdf\n", argv[0]);
    return 2;
  }
  zep::UnicodeMapReport report;
  const zep::Status done =
      zep::add_unicode_maps_to_file(argv[1], argv[2], {}, &report);
  if (!done.ok()) {
    std::fprintf(stderr, "%s\n", done.message().c_str());
    return 1;
  }
  std::printf(
      "fonts mapped: %d; their glyphs with a code point: %zu, "
      "without: %zu\n",
      report.fonts, report.glyphs_mapped, report.glyphs_unmapped);
  return 0;
}
