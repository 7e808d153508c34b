#ifndef ZEP_PREVIEW_FORM_H_
#define ZEP_PREVIEW_FORM_H_

// The marks a printer leaves on a form: placed glyphs and the dots of bit
// images, in the printer's own units. Nothing here draws.

#include <vector>

#include "preview/dot_layer.h"

namespace zep::preview {

// The FX-850 keeps horizontal positions in 1/240 inch, vertical ones in
// 1/216 inch: the grids that hold every pitch and every line spacing of a
// 9-pin printer. A form says which units its marks are in.
inline constexpr int kHorizontalUnits = 240;
inline constexpr int kVerticalUnits = 216;
inline constexpr int kLineWidth = 8 * kHorizontalUnits;  // the 8-inch line
inline constexpr int kDefaultLineSpacing = kVerticalUnits / 6;
inline constexpr int kDefaultFormLength = 66 * kDefaultLineSpacing;  // 11 in

struct GlyphStyle {
  bool elite = false;
  bool condensed = false;
  bool double_width = false;
  bool nlq = false;
  bool sans_serif = false;  // the NLQ typeface; draft has one face
  bool emphasized = false;
  bool double_strike = false;
  bool italic = false;
  bool underline = false;
  // ESC S 0 / ESC S 1 / ESC T: half height in the upper or lower half of
  // the line; ESC w 1: twice as tall, growing up from the baseline, which
  // overrides a script while it lasts.
  enum class Script { none, super, sub };
  Script script = Script::none;
  bool double_height = false;
  bool operator==(const GlyphStyle&) const = default;
};

struct PlacedGlyph {
  int x = 0;        // left edge, from the left end of the print line
  int y = 0;        // top of the print line, from the top of the form
  char32_t ch = 0;  // Unicode
  int width = 0;    // the character's advance
  GlyphStyle style;
  bool operator==(const PlacedGlyph&) const = default;
};

struct Form {
  int length = kDefaultFormLength;
  std::vector<PlacedGlyph> glyphs;
  std::vector<DotLayer> dots;  // one a pin spacing, as they came
  // Units an inch of the glyphs' places and widths and of the length.
  int across = kHorizontalUnits;
  int down = kVerticalUnits;
  bool operator==(const Form&) const = default;
};

}  // namespace zep::preview

#endif  // ZEP_PREVIEW_FORM_H_
