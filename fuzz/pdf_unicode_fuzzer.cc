// Mapping a PDF's glyph-number fonts to Unicode, on any bytes: a document
// is mapped or refused with a reason, within its bounds, and the copy of
// a mapped one is read again. (A font no page reaches is mapped but not
// written: the copy need not hold a map.)

#include <cstdint>
#include <string>
#include <string_view>

#include "printer_app/pdf_unicode_maps.h"
#include "property.h"

using zep::fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view pdf(reinterpret_cast<const char*>(data), size);
  // Bounds smaller than the program's keep each input quick.
  zep::UnicodeMapLimits limits;
  limits.most_fonts = 8;
  limits.most_font_bytes = 1024 * 1024;
  std::string mapped;
  zep::UnicodeMapReport report;
  const zep::Status done = zep::add_unicode_maps(pdf, limits, &mapped, &report);
  if (!done.ok()) {
    check(!done.message().empty(), "a refusal says why");
    return 0;
  }
  check(report.fonts >= 1 && report.fonts <= 8, "it mapped 1 to 8 fonts");
  check(report.glyphs_mapped + report.glyphs_unmapped <=
            static_cast<std::size_t>(report.fonts) * 65536,
        "each map is at most 65536 codes");
  check(!mapped.empty(), "the copy is written");
  std::string again;
  zep::UnicodeMapReport second;
  (void)zep::add_unicode_maps(mapped, limits, &again, &second);
  return 0;
}
