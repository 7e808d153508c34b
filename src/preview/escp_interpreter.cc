#include "preview/escp_interpreter.h"

#include <algorithm>
#include <array>

namespace zep::preview {
namespace {

constexpr unsigned char kEsc = 0x1B;

// Dot columns of one graphics byte, in 1/240 inch, by ESC * density mode.
constexpr int kGraphicsDensity[8] = {60, 120, 120, 240, 80, 72, 90, 144};

// ESC * modes of the later 24-pin (32 and up) and 48-pin (64 and up)
// printers: three or six bytes a column, at these densities; a stream made
// for one of them must not scatter its dots as text on this printer.
struct BitImageMode {
  int dots_per_inch;
  int bytes_per_column;
};

BitImageMode bit_image_mode(unsigned char m) {
  if (m < 32)
    return {kGraphicsDensity[m & 7], 1};
  const int bytes = m < 64 ? 3 : 6;
  switch (m & 31) {
    case 0:
      return {60, bytes};
    case 1:
      return {120, bytes};
    case 6:
      return {90, bytes};
    case 7:
      return {180, bytes};
    default:
      return {360, bytes};
  }
}

int graphics_width(std::size_t columns, int dots_per_inch) {
  return static_cast<int>(columns * kHorizontalUnits / dots_per_inch);
}

constexpr char16_t kGraphicsTable[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA,
    0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6,
    0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC,
    0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC,
    0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B,
    0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568,
    0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518,
    0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2,
    0x25A0, 0x00A0,
};

// ESC R's national sets: what each puts at the twelve code points it
// changes (0x23 0x24 0x40 0x5B-0x5E 0x60 0x7B-0x7E); 0 keeps ASCII. Sets
// 0 to 12, as the FX-850's contemporaries have them, and 64, Legal.
constexpr unsigned char kNationalPoints[12] = {
    0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D, 0x5E, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};
constexpr char32_t kNationalSets[14][12] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                          // USA
    {0, 0, 0xE0, 0xB0, 0xE7, 0xA7, 0, 0, 0xE9, 0xF9, 0xE8, 0xA8},  // France
    {0, 0, 0xA7, 0xC4, 0xD6, 0xDC, 0, 0, 0xE4, 0xF6, 0xFC, 0xDF},  // Germany
    {0xA3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                       // UK
    {0, 0, 0, 0xC6, 0xD8, 0xC5, 0, 0, 0xE6, 0xF8, 0xE5, 0},        // Denmark I
    {0, 0xA4, 0xC9, 0xC4, 0xD6, 0xC5, 0xDC, 0xE9, 0xE4, 0xF6, 0xE5,
     0xFC},                                                     // Sweden
    {0, 0, 0, 0xB0, 0, 0xE9, 0, 0xF9, 0xE0, 0xF2, 0xE8, 0xEC},  // Italy
    {0x20A7, 0, 0, 0xA1, 0xD1, 0xBF, 0, 0, 0xA8, 0xF1, 0, 0},   // Spain I
    {0, 0, 0, 0, 0xA5, 0, 0, 0, 0, 0, 0, 0},                    // Japan
    {0, 0xA4, 0xC9, 0xC6, 0xD8, 0xC5, 0xDC, 0xE9, 0xE6, 0xF8, 0xE5,
     0xFC},  // Norway
    {0, 0, 0xC9, 0xC6, 0xD8, 0xC5, 0xDC, 0xE9, 0xE6, 0xF8, 0xE5,
     0xFC},  // Denmark II
    {0, 0, 0xE1, 0xA1, 0xD1, 0xBF, 0xE9, 0, 0xED, 0xF1, 0xF3,
     0xFA},  // Spain II
    {0, 0, 0xE1, 0xA1, 0xD1, 0xBF, 0xE9, 0xFC, 0xED, 0xF1, 0xF3,
     0xFA},  // Latin America
    {0, 0, 0xA7, 0xB0, 0x2019, 0x201D, 0xB6, 0, 0xA9, 0xAE, 0x2020,
     0x2122},  // Legal (64)
};

// The character an ASCII byte prints as in national set `set`.
char32_t national(int set, unsigned char c) {
  for (int i = 0; i < 12; ++i)
    if (kNationalPoints[i] == c)
      return kNationalSets[set][i] ? kNationalSets[set][i] : c;
  return c;
}

// A parameter that may also come as the digit: 0 or '0', 1 or '1'.
bool flag(unsigned char parameter) { return parameter & 1; }

}  // namespace

// What code page 437 draws for the control codes, which ESC I 1 prints.
constexpr char32_t kControlGlyphs[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660',
    U'\u2022', U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A',
    U'\u266B', U'\u263C', U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6',
    U'\u00A7', U'\u25AC', U'\u21A8', U'\u2191', U'\u2193', U'\u2192', U'\u2190',
    U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};

// The control codes that do nothing on the printer and so, after ESC I 1,
// print as characters: BEL, BS, HT and the rest keep their work.
bool idle_control(unsigned char c) {
  c &= 0x7F;
  return c <= 6 || c == 16 || c == 17 || (c >= 21 && c <= 23) || c == 25 ||
         c == 26 || c >= 28;
}

char32_t graphics_table(unsigned char c) {
  return c < 0x80 ? c : kGraphicsTable[c - 0x80];
}

EscpInterpreter::EscpInterpreter() {
  forms_.emplace_back();
  set_default_tabs();
}

void EscpInterpreter::feed(std::string_view bytes) {
  for (char c : bytes)
    byte(static_cast<unsigned char>(c));
}

std::vector<Form> EscpInterpreter::forms() const {
  std::vector<Form> out = forms_;
  if (!fed_ && out.back().glyphs.empty() && out.back().dots.empty())
    out.pop_back();
  return out;
}

// The interpreter's modes: text, an ESC command's letter and parameters,
// a list that a terminator ends, and data whose length the command gave.
void EscpInterpreter::byte(unsigned char c) {
  switch (mode_) {
    case Mode::data:  // graphics or character data, whatever it is
      if (--data_left_ == 0)
        mode_ = Mode::text;
      if (image_)
        graphics_byte(c);
      return;
    case Mode::escape: {
      command_.push_back(static_cast<char>(c));
      const CommandRow* row = find_command(c);
      mode_ = row != nullptr && row->extent == Extent::list ? Mode::list
                                                            : Mode::parameters;
      if (mode_ == Mode::parameters && command_length() == 2)
        command();
      return;
    }
    case Mode::parameters: {
      command_.push_back(static_cast<char>(c));
      std::size_t length = command_length();
      if (length != 0 && command_.size() >= length)
        command();
      return;
    }
    case Mode::list:
      command_.push_back(static_cast<char>(c));
      if (list_complete())
        command();
      return;
    case Mode::run_length:
      run_length_byte(c);
      return;
    case Mode::text:
      break;
  }
  if (c == kEsc) {
    command_.push_back(static_cast<char>(c));
    mode_ = Mode::escape;
    return;
  }
  if (controls_printed_ && (c < 0x20 || (c >= 0x80 && c < 0xA0)) &&
      idle_control(c)) {
    print_glyph(c < 0x80 || italic_table_ ? kControlGlyphs[c & 0x1F]
                                        : graphics_table(c));
  } else if (c < 0x20) {
    control(c);
  } else if (c == 0x7F) {
    std::vector<PlacedGlyph>& glyphs = forms_.back().glyphs;
    if (glyphs.size() > line_start_) {
      x_ = glyphs.back().x;
      glyphs.pop_back();
    }
  } else if (c < 0x80) {
    print_glyph(national(national_set_, c));
  } else if (!italic_table_ && upper_controls_ && (c < 0xA0 || c == 0xFF)) {
    control(c & 0x7F);  // after ESC 7, the high-bit twins of the controls
  } else if (!italic_table_) {
    print_glyph(graphics_table(c));
  } else if (c < 0xA0) {
    control(c & 0x7F);  // the high-bit twins of the control codes
  } else if (c < 0xFF) {
    bool italic = style_.italic;
    style_.italic = true;
    print_glyph(national(national_set_, c & 0x7F));
    style_.italic = italic;
  }
}

void EscpInterpreter::control(unsigned char c) {
  switch (c) {
    case 0x08:  // BS
      x_ = std::max(left_margin_, x_ - cell_width() - extra_space_);
      break;
    case 0x09: {  // HT: to the next stop short of the right margin
      for (int tab : tabs_) {
        int stop = left_margin_ + tab;
        if (stop > x_ && stop < right_margin_) {
          x_ = stop;
          break;
        }
      }
      break;
    }
    case 0x0A:  // LF
    case 0x0B:
      vertical_tab();
      break;
    case 0x0C:
      form_feed();
      break;
    case 0x0D:  // CR
      line_start_ = forms_.back().glyphs.size();
      one_line_double_ = false;
      x_ = left_margin_;
      break;
    case 0x0E:
      one_line_double_ = true;
      break;
    case 0x0F:
      style_.condensed = true;
      break;
    case 0x12:
      style_.condensed = false;
      break;
    case 0x14:
      one_line_double_ = false;
      break;
    case 0x18:  // CAN
      discard_line();
      break;
    default:  // NUL, BEL, DC1, DC3 and the rest: nothing to see
      break;
  }
}

// Every ESC command of the FX-850, and those of later ESC/P printers that
// streams carry, one row each: the letter, how its bytes end and what it
// does. A row without an action is passed over at its right length.
const EscpInterpreter::CommandRow* EscpInterpreter::find_command(
    unsigned char letter) {
  using I = EscpInterpreter;
  using A = const Arguments&;
  static const CommandRow kCommands[] = {
      // Vertical motion and the form.
      {'@', 2, Extent::fixed, [](I& i, A) { i.reset(); }},
      {'C', 3, Extent::form_length, [](I& i, A a) { i.set_form_length(a); }},
      {'N', 3, Extent::fixed, [](I& i, A a) { i.skip_lines_ = a[2]; }},
      {'O', 2, Extent::fixed, [](I& i, A) { i.skip_lines_ = 0; }},
      {'0', 2, Extent::fixed, [](I& i, A) { i.line_spacing_ = 27; }},
      {'1', 2, Extent::fixed, [](I& i, A) { i.line_spacing_ = 21; }},
      {'2', 2, Extent::fixed,
       [](I& i, A) { i.line_spacing_ = kDefaultLineSpacing; }},
      {'3', 3, Extent::fixed, [](I& i, A a) { i.line_spacing_ = a[2]; }},
      {'A', 3, Extent::fixed, [](I& i, A a) { i.line_spacing_ = 3 * a[2]; }},
      {'J', 3, Extent::fixed,
       [](I& i, A a) {
         i.line_start_ = i.forms_.back().glyphs.size();
         i.feed_paper(a[2]);
       }},
      // ESC j, the reverse feed of some later models: paper that ran back
      // would put printed lines on the far side of a new top of form.
      {'j', 3, Extent::fixed, nullptr},
      {'B', 2, Extent::list, [](I& i, A a) { i.set_vertical_tabs(a); }},
      {'b', 3, Extent::list, nullptr},  // VFU channels: VT uses ESC B's
      {'/', 3, Extent::fixed, nullptr},
      {'e', 4, Extent::fixed, nullptr},
      {'f', 4, Extent::fixed, nullptr},
      // Horizontal motion and margins.
      {'l', 3, Extent::fixed, [](I& i, A a) { i.set_left_margin(a[2]); }},
      {'Q', 3, Extent::fixed, [](I& i, A a) { i.set_right_margin(a[2]); }},
      {'$', 4, Extent::fixed,
       [](I& i, A a) {
         int position = i.left_margin_ + static_cast<int>(a.count()) * 4;
         if (position < i.right_margin_)
           i.x_ = position;
       }},
      {'\\', 4, Extent::fixed,
       [](I& i, A a) {
         int position = i.x_ + 2 * static_cast<std::int16_t>(a.count());
         if (position >= i.left_margin_ && position < i.right_margin_)
           i.x_ = position;
       }},
      {'D', 2, Extent::list, [](I& i, A a) { i.set_tabs(a); }},
      {'a', 3, Extent::fixed, nullptr},  // justification: left as sent
      {' ', 3, Extent::fixed, [](I& i, A a) { i.extra_space_ = 2 * a[2]; }},
      // Pitch, quality and style.
      {'P', 2, Extent::fixed, [](I& i, A) { i.style_.elite = false; }},
      {'M', 2, Extent::fixed, [](I& i, A) { i.style_.elite = true; }},
      {'g', 2, Extent::fixed, nullptr},
      {'p', 3, Extent::fixed, nullptr},  // proportional: printed at pica
      {'x', 3, Extent::fixed, [](I& i, A a) { i.style_.nlq = flag(a[2]); }},
      {'k', 3, Extent::fixed,
       [](I& i, A a) { i.style_.sans_serif = flag(a[2]); }},
      {'!', 3, Extent::fixed, [](I& i, A a) { i.master_select(a[2]); }},
      {'E', 2, Extent::fixed, [](I& i, A) { i.style_.emphasized = true; }},
      {'F', 2, Extent::fixed, [](I& i, A) { i.style_.emphasized = false; }},
      {'G', 2, Extent::fixed, [](I& i, A) { i.style_.double_strike = true; }},
      {'H', 2, Extent::fixed, [](I& i, A) { i.style_.double_strike = false; }},
      {'4', 2, Extent::fixed, [](I& i, A) { i.style_.italic = true; }},
      {'5', 2, Extent::fixed, [](I& i, A) { i.style_.italic = false; }},
      {'-', 3, Extent::fixed,
       [](I& i, A a) { i.style_.underline = flag(a[2]); }},
      {'W', 3, Extent::fixed,
       [](I& i, A a) { i.style_.double_width = flag(a[2]); }},
      {0x0E, 2, Extent::fixed, [](I& i, A) { i.one_line_double_ = true; }},
      {0x0F, 2, Extent::fixed, [](I& i, A) { i.style_.condensed = true; }},
      {'w', 3, Extent::fixed,
       [](I& i, A a) { i.style_.double_height = flag(a[2]); }},
      {'S', 3, Extent::fixed,
       [](I& i, A a) {
         i.style_.script =
             flag(a[2]) ? GlyphStyle::Script::sub : GlyphStyle::Script::super;
       }},
      {'T', 2, Extent::fixed,
       [](I& i, A) { i.style_.script = GlyphStyle::Script::none; }},
      // Character tables.
      {'t', 3, Extent::fixed,
       [](I& i, A a) { i.italic_table_ = (a[2] & 3) == 0; }},
      {'6', 2, Extent::fixed, [](I& i, A) { i.upper_controls_ = false; }},
      {'7', 2, Extent::fixed, [](I& i, A) { i.upper_controls_ = true; }},
      {'I', 3, Extent::fixed,
       [](I& i, A a) { i.controls_printed_ = flag(a[2]); }},
      {'R', 3, Extent::fixed, [](I& i, A a) { i.select_national_set(a[2]); }},
      {'%', 3, Extent::fixed, nullptr},
      {':', 5, Extent::fixed, nullptr},
      {'&', 5, Extent::fixed,  // characters c1..c2: attribute + 11 columns
       [](I& i, A a) {
         if (a[4] >= a[3])
           i.data_left_ = (a[4] - a[3] + 1u) * 12u;
       }},
      // Bit images.
      {'K', 4, Extent::fixed, [](I& i, A a) { i.shorthand_image(a); }},
      {'L', 4, Extent::fixed, [](I& i, A a) { i.shorthand_image(a); }},
      {'Y', 4, Extent::fixed, [](I& i, A a) { i.shorthand_image(a); }},
      {'Z', 4, Extent::fixed, [](I& i, A a) { i.shorthand_image(a); }},
      {'*', 5, Extent::fixed,
       [](I& i, A a) { i.bit_image(a[2], a[3] + 256u * a[4]); }},
      {'^', 5, Extent::fixed, [](I& i, A a) { i.nine_pin_image(a); }},
      {'?', 4, Extent::fixed,  // ESC ? s n: ESC s now means ESC * n
       [](I& i, A a) {
         if (std::string_view("KLYZ").find(static_cast<char>(a[2])) !=
             std::string_view::npos)
           i.shorthand_modes_[shorthand_index(static_cast<char>(a[2]))] = a[3];
       }},
      // The mechanism: nothing that shows.
      {'U', 3, Extent::fixed, nullptr},
      {'<', 2, Extent::fixed, nullptr},
      {'s', 3, Extent::fixed, nullptr},
      {'8', 2, Extent::fixed, nullptr},
      {'9', 2, Extent::fixed, nullptr},
      {0x19, 3, Extent::fixed, nullptr},
      {'=', 2, Extent::fixed, nullptr},
      {'>', 2, Extent::fixed, nullptr},
      {'#', 2, Extent::fixed, nullptr},
      {'i', 3, Extent::fixed, nullptr},
      {'r', 3, Extent::fixed, nullptr},  // colour
      // ESC/P 2: ESC c nL nH, ESC X m nL nH, and ESC ( with its own count.
      {'c', 4, Extent::fixed, nullptr},
      {'X', 5, Extent::fixed, nullptr},
      {'(', 5, Extent::fixed,
       [](I& i, A a) { i.data_left_ = a[3] + 256u * a[4]; }},
      // ESC . c v h m nL nH: m rows of n dots, raw (c = 0) or run-length
      // coded (c = 1); other codings are passed over with their header.
      {'.', 8, Extent::fixed, [](I& i, A a) { i.raster_image(a); }},
  };
  static const auto index = [] {
    std::array<const CommandRow*, 256> rows{};
    for (const CommandRow& row : kCommands)
      rows[row.letter] = &row;
    return rows;
  }();
  return index[letter];
}

// How many bytes the command gathered so far takes in all, or 0 when more
// must come to tell; an unknown letter is ESC and itself.
std::size_t EscpInterpreter::command_length() const {
  const CommandRow* row = find_command(command_[1]);
  if (row == nullptr)
    return 2;
  if (row->extent == Extent::form_length)  // ESC C n, or ESC C NUL n
    return command_.size() < 3 ? 0 : command_[2] == 0 ? 4 : 3;
  return row->length;
}

// ESC D, B and b end at NUL, or for ESC D at a stop smaller than the one
// before it, or after as many stops as the printer keeps.
bool EscpInterpreter::list_complete() const {
  const char letter = command_[1];
  std::size_t first = letter == 'b' ? 3 : 2;
  if (command_.size() <= first)
    return false;
  auto at = [&](std::size_t k) {
    return static_cast<unsigned char>(command_[k]);
  };
  std::size_t last = command_.size() - 1;
  bool smaller = letter == 'D' && last > first && at(last) < at(last - 1);
  std::size_t most = letter == 'D' ? 32 : 16;
  return at(last) == 0 || smaller || command_.size() > first + most;
}

void EscpInterpreter::command() {
  const Arguments arguments{command_};
  command_.clear();
  mode_ = Mode::text;
  image_ = false;
  if (const CommandRow* row = find_command(arguments[1]);
      row != nullptr && row->action != nullptr)
    row->action(*this, arguments);
  if (data_left_ > 0)
    mode_ = Mode::data;
}

void EscpInterpreter::set_form_length(const Arguments& a) {
  int length = a[2] != 0 ? a[2] * line_spacing_ : a[3] * kVerticalUnits;
  if (length <= 0 || length > 22 * kVerticalUnits)
    return;  // out of range: ignored
  form_length_ = length;
  skip_lines_ = 0;
  top_of_form_here();
}

void EscpInterpreter::set_tabs(const Arguments& a) {
  tabs_.clear();
  int width = cell_width();
  for (std::size_t k = 2; k + 1 < a.size(); ++k)  // the last ends it
    tabs_.push_back(a[k] * width);
}

// Lines of the spacing in force, from the top of the form.
void EscpInterpreter::set_vertical_tabs(const Arguments& a) {
  vertical_tabs_.clear();
  vertical_tabs_set_ = true;
  for (std::size_t k = 2; k + 1 < a.size(); ++k)
    vertical_tabs_.push_back(a[k] * line_spacing_);
}

void EscpInterpreter::set_left_margin(unsigned char columns) {
  int margin = columns * cell_width();
  if (margin < right_margin_) {
    discard_line();
    left_margin_ = margin;
    x_ = left_margin_;
  }
}

void EscpInterpreter::set_right_margin(unsigned char columns) {
  int margin = columns * cell_width();
  if (margin > left_margin_ && margin <= kLineWidth) {
    discard_line();
    right_margin_ = margin;
  }
}

void EscpInterpreter::master_select(unsigned char m) {
  style_.elite = m & 1;
  style_.condensed = m & 4;
  style_.emphasized = m & 8;
  style_.double_strike = m & 16;
  style_.double_width = m & 32;
  style_.italic = m & 64;
  style_.underline = m & 128;
}

// A set the printer does not have leaves the one in force.
void EscpInterpreter::select_national_set(unsigned char set) {
  if (set <= 12)
    national_set_ = set;
  else if (set == 64)
    national_set_ = 13;
}

void EscpInterpreter::raster_image(const Arguments& a) {
  std::size_t bytes = a[5] * ((a[6] + 256u * a[7] + 7) / 8);
  if (a[2] == 0) {
    data_left_ = bytes;
  } else if (a[2] == 1 && bytes > 0) {
    run_length_left_ = bytes;
    run_literal_ = 0;
    run_repeat_ = false;
    mode_ = Mode::run_length;
  }
}

// One byte of a run-length coded raster: a count below 128 is that many
// plus one literal bytes; 128 and up, the next byte 257 - count times.
void EscpInterpreter::run_length_byte(unsigned char c) {
  std::size_t produced;
  if (run_literal_ > 0) {
    --run_literal_;
    produced = 1;
  } else if (run_repeat_) {
    run_repeat_ = false;
    produced = run_repeat_count_;
  } else {
    if (c < 128)
      run_literal_ = c + 1u;
    else {
      run_repeat_ = true;
      run_repeat_count_ = 257u - c;
    }
    return;
  }
  run_length_left_ -= std::min(produced, run_length_left_);
  if (run_length_left_ == 0 && run_literal_ == 0)
    mode_ = Mode::text;
}

void EscpInterpreter::shorthand_image(const Arguments& a) {
  bit_image(shorthand_modes_[shorthand_index(static_cast<char>(a[1]))],
            a.count());
}

// 9-pin graphics: two bytes a column.
void EscpInterpreter::nine_pin_image(const Arguments& a) {
  std::size_t columns = a[3] + 256u * a[4];
  int density = kGraphicsDensity[a[2] & 7];
  data_left_ = 2 * columns;
  start_image(density, 2, 15, true);
  advance_graphics(graphics_width(columns, density));
}

int EscpInterpreter::shorthand_index(char letter) {
  return letter == 'K' ? 0 : letter == 'L' ? 1 : letter == 'Y' ? 2 : 3;
}

// Graphics pass under the head: their columns are drawn and their width
// moves it, whatever falls past the margin.
void EscpInterpreter::bit_image(unsigned char mode_number,
                                std::size_t columns) {
  BitImageMode mode = bit_image_mode(mode_number);
  data_left_ = columns * static_cast<std::size_t>(mode.bytes_per_column);
  start_image(mode.dots_per_inch, mode.bytes_per_column,
              mode.bytes_per_column == 1   ? 15
              : mode.bytes_per_column == 3 ? 6
                                           : 3,
              false);
  advance_graphics(graphics_width(columns, mode.dots_per_inch));
}

void EscpInterpreter::print_glyph(char32_t ch) {
  int width = cell_width();
  // The line wraps when a character would pass the right margin: only
  // then, so a line that fills the margin exactly adds no blank line.
  if (x_ + width > right_margin_ && x_ > left_margin_)
    line_feed();
  GlyphStyle style = style_;
  style.double_width = style_.double_width || one_line_double_;
  forms_.back().glyphs.push_back({x_, y_, ch, width, style});
  fed_ = true;
  x_ += width + extra_space_;
}

// VT: to the next vertical tab stop of the form. With none set since the
// reset it is a line feed; with all of them cleared, a carriage return;
// past the last one, a form feed.
void EscpInterpreter::vertical_tab() {
  if (!vertical_tabs_set_) {
    line_feed();
    return;
  }
  line_start_ = forms_.back().glyphs.size();
  one_line_double_ = false;
  x_ = left_margin_;
  if (vertical_tabs_.empty())
    return;
  for (int stop : vertical_tabs_) {
    if (stop > y_) {
      feed_paper(stop - y_);
      return;
    }
  }
  form_feed();
}

void EscpInterpreter::line_feed() {
  line_start_ = forms_.back().glyphs.size();
  one_line_double_ = false;
  x_ = left_margin_;
  feed_paper(line_spacing_);
}

void EscpInterpreter::feed_paper(int units) {
  y_ += units;
  fed_ = true;
  int bottom = form_length_ - skip_lines_ * line_spacing_;
  if (skip_lines_ > 0 && y_ >= bottom) {
    new_form();  // skip over the perforation to the next top of form
  } else {
    while (y_ >= form_length_) {
      int carried = y_ - form_length_;  // the paper just moves on
      new_form();
      y_ = carried;
      fed_ = carried > 0;
    }
  }
}

std::vector<Form> EscpInterpreter::take_finished_forms() {
  std::vector<Form> finished;
  if (forms_.size() < 2)
    return finished;
  finished.assign(std::make_move_iterator(forms_.begin()),
                  std::make_move_iterator(forms_.end() - 1));
  forms_.erase(forms_.begin(), forms_.end() - 1);
  return finished;
}

void EscpInterpreter::form_feed() {
  one_line_double_ = false;
  x_ = left_margin_;
  new_form();
}

void EscpInterpreter::new_form() {
  forms_.push_back(Form{form_length_, {}, {}});
  line_start_ = 0;
  y_ = 0;
  fed_ = false;
}

// A new form length or a reset makes the current line the top of form.
void EscpInterpreter::top_of_form_here() {
  if (y_ == 0) {
    forms_.back().length = form_length_;
    return;
  }
  // What stands on the current line, printed or not, is on the new form.
  std::vector<PlacedGlyph>& glyphs = forms_.back().glyphs;
  std::size_t unprinted = glyphs.size() - line_start_;
  auto on_line = std::stable_partition(
      glyphs.begin(), glyphs.end(),
      [&](const PlacedGlyph& glyph) { return glyph.y < y_; });
  std::vector<PlacedGlyph> line(on_line, glyphs.end());
  glyphs.erase(on_line, glyphs.end());
  std::vector<DotColumn>& dots = forms_.back().dots;
  auto dots_on_line =
      std::stable_partition(dots.begin(), dots.end(),
                            [&](const DotColumn& dot) { return dot.y < y_; });
  std::vector<DotColumn> line_dots(dots_on_line, dots.end());
  dots.erase(dots_on_line, dots.end());
  forms_.back().length = y_;  // the form the printer counted ends here
  new_form();
  for (PlacedGlyph& glyph : line)
    glyph.y = 0;
  for (DotColumn& dot : line_dots)
    dot.y = 0;
  line_start_ = line.size() - unprinted;
  forms_.back().glyphs = std::move(line);
  forms_.back().dots = std::move(line_dots);
  fed_ = !forms_.back().glyphs.empty() || !forms_.back().dots.empty();
}

void EscpInterpreter::discard_line() {
  forms_.back().glyphs.resize(line_start_);
  x_ = left_margin_;
}

void EscpInterpreter::reset() {
  discard_line();
  style_ = GlyphStyle{};
  one_line_double_ = false;
  italic_table_ = false;
  upper_controls_ = false;
  controls_printed_ = false;
  national_set_ = 0;
  std::copy_n("\0\1\2\3", 4, shorthand_modes_);
  vertical_tabs_.clear();
  vertical_tabs_set_ = false;
  line_spacing_ = kDefaultLineSpacing;
  skip_lines_ = 0;
  left_margin_ = 0;
  right_margin_ = kLineWidth;
  extra_space_ = 0;
  x_ = 0;
  set_default_tabs();
  form_length_ = kDefaultFormLength;
  top_of_form_here();
}

// A bit image's bytes, a column at a time: a column with any pin fired is
// kept where the head was, unless it falls past the right margin, where
// the printer drops its dots.
void EscpInterpreter::start_image(int dots_per_inch, int bytes_per_column,
                                  int pin_pitch, bool nine_pin) {
  image_ = data_left_ > 0;
  image_x_ = x_ * (kDotUnits / kHorizontalUnits);
  image_step_ = kDotUnits / dots_per_inch;
  image_bytes_ = bytes_per_column;
  image_pitch_ = pin_pitch;
  nine_pin_ = nine_pin;
  image_column_ = 0;
  image_taken_ = 0;
}

void EscpInterpreter::graphics_byte(unsigned char c) {
  if (nine_pin_ && image_taken_ == 1) {
    image_column_ = (image_column_ << 1) | (c >> 7);
  } else {
    image_column_ = (image_column_ << 8) | c;
  }
  if (++image_taken_ < image_bytes_)
    return;
  int pins = nine_pin_ ? 9 : 8 * image_bytes_;
  if (image_column_ != 0 &&
      image_x_ < right_margin_ * (kDotUnits / kHorizontalUnits)) {
    forms_.back().dots.push_back(
        {image_x_, y_, image_pitch_, pins, image_column_});
    fed_ = true;
  }
  image_x_ += image_step_;
  image_column_ = 0;
  image_taken_ = 0;
  if (data_left_ == 0)
    image_ = false;
}

// The printer drops the dots that fall past the right margin: the head
// stops there, however wide the image.
void EscpInterpreter::advance_graphics(int width) {
  x_ = x_ + std::min(width, std::max(0, right_margin_ - x_));
}

int EscpInterpreter::cell_width() const {
  int width =
      style_.condensed ? (style_.elite ? 12 : 14) : (style_.elite ? 20 : 24);
  if (style_.double_width || one_line_double_)
    width *= 2;
  return width;
}

// Every 8 columns of pica, whatever the pitch later becomes.
void EscpInterpreter::set_default_tabs() {
  tabs_.clear();
  for (int tab = 8 * 24; tab < kLineWidth; tab += 8 * 24)
    tabs_.push_back(tab);
}

}  // namespace zep::preview
