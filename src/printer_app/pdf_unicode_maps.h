#ifndef ZEP_PRINTER_APP_PDF_UNICODE_MAPS_H_
#define ZEP_PRINTER_APP_PDF_UNICODE_MAPS_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "util/status.h"

namespace zep {

// A PDF whose embedded TrueType fonts show text by glyph number (a Type 0
// font, Identity-H, a CIDFontType2 with its font program and no ToUnicode
// map, as CUPS's texttopdf makes for UTF-8 text) gets, for each such font,
// a ToUnicode map read from the font program's own Unicode cmap: Poppler
// then reads its text as the letters drawn. A glyph the cmap does not
// reach maps to U+FFFD, so that a page using one does not pass for text.
//
// The bounds keep a hostile document from taking the reader's time and
// memory: more fonts to mend than this, or a font larger, is a failure.
struct UnicodeMapLimits {
  std::size_t most_fonts = 64;
  std::size_t most_font_bytes = 32u * 1024 * 1024;
  std::size_t most_glyphs = 65535;
};

// What was done: how many fonts were given a map, how many of their
// glyphs the maps reach.
struct UnicodeMapReport {
  int fonts = 0;
  std::size_t glyphs_mapped = 0;
  std::size_t glyphs_unmapped = 0;
};

// The copy of the PDF `pdf` with the maps added, in *out. Fails on a
// document that cannot be read, past a bound, or when it has no font to
// mend that could be mended.
Status add_unicode_maps(std::string_view pdf, const UnicodeMapLimits& limits,
                        std::string* out, UnicodeMapReport* report);

// The same from the file `in` to the file `out`, which is written only
// when it succeeds.
Status add_unicode_maps_to_file(const std::string& in, const std::string& out,
                                const UnicodeMapLimits& limits,
                                UnicodeMapReport* report);

// The ToUnicode CMap of two-byte codes: code c shows unicode[c], or
// U+FFFD where that is 0.
std::string to_unicode_cmap(const std::u32string& unicode);

}  // namespace zep

#endif  // ZEP_PRINTER_APP_PDF_UNICODE_MAPS_H_
