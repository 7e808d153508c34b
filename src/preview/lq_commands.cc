// The 24-pin ESC/P 2 printer's own rows of the command table, and what
// they do: finer units, ESC ( commands, raster graphics, typefaces and
// code pages.

#include <algorithm>
#include <cstdint>

#include "preview/character_tables.h"
#include "preview/code_pages.h"
#include "preview/printer_model.h"

namespace zep::preview {
namespace {

// An ESC ( command whose parameters are this long at most is gathered
// whole; a longer one (a bar code's data) is passed over as data.
constexpr std::size_t kLongestParameters = 64;

std::size_t parenthesis(std::string_view g) {
  if (g.size() < 5)
    return 0;
  const std::size_t count = static_cast<unsigned char>(g[3]) +
                            256u * static_cast<unsigned char>(g[4]);
  return g[2] == '^' || count > kLongestParameters ? 5 : 5 + count;
}

std::size_t three_bytes(std::string_view) { return 3; }
std::size_t four_bytes(std::string_view) { return 4; }
std::size_t eight_bytes(std::string_view) { return 8; }

int parameter(const Arguments& a, std::size_t k) {
  return a[k] + 256 * a[k + 1];
}

// ESC ( t's numbers for the tables it assigns: (d2, d3) to a code page,
// 0 the italic table.
int table_number(unsigned char d2, unsigned char d3) {
  if (d3 != 0)
    return -1;
  switch (d2) {
    case 0:
      return 0;
    case 1:
      return 437;
    case 3:
      return 850;
    case 7:
      return 860;
    case 8:
      return 863;
    case 9:
      return 865;
    case 10:
      return 852;
    case 11:
      return 857;
    case 14:
      return 866;
    case 24:
      return 861;
    case 44:
      return 858;
    default:
      return -1;
  }
}

// 1/3600 inch to the units the model keeps: 1/720 across, 1/1080 for dots.
constexpr int kRasterUnits = 3600;

}  // namespace

std::span<const CommandRow> PrinterModel::lq_rows() {
  using M = PrinterModel;
  using A = const Arguments&;
  constexpr CommandRow::Kind E = CommandRow::Kind::escape;
  static const CommandRow kRows[] = {
      {E, '+', three_bytes, nullptr, [](M& m, A a) { m.line_spacing_ = a[2]; }},
      // From the left margin in 1/60 inch, or in ESC ( U's unit.
      {E, '$', four_bytes, nullptr,
       [](M& m, A a) {
         int position = m.left_margin_ + parameter(a, 2) * m.unit_across(12);
         if (position < m.right_margin_)
           m.x_ = position;
       }},
      // Signed, in 1/180 inch in letter quality and 1/120 in draft, or in
      // ESC ( U's unit.
      {E, '\\', four_bytes, nullptr,
       [](M& m, A a) {
         const int step = m.unit_across(m.style_.nlq ? 4 : 6);
         int position =
             m.x_ + step * static_cast<std::int16_t>(parameter(a, 2));
         if (position >= m.left_margin_ && position < m.right_margin_)
           m.x_ = position;
       }},
      {E, ' ', three_bytes, nullptr,
       [](M& m, A a) { m.extra_space_ = a[2] * (m.style_.nlq ? 4 : 6); }},
      {E, 'k', three_bytes, nullptr, [](M& m, A a) { m.lq_typeface(a[2]); }},
      {E, 't', three_bytes, nullptr,
       [](M& m, A a) { m.lq_select_table(a[2]); }},
      {E, '(', parenthesis,
       [](const M&, A a) {
         return Data{a.size() == 5 ? a[3] + 256u * a[4] : 0u};
       },
       [](M& m, A a) { m.lq_parenthesis(a); }},
      {E, '.', eight_bytes,
       [](const M&, A a) {
         std::size_t bytes = a[5] * ((a[6] + 256u * a[7] + 7) / 8);
         return a[2] <= 1 ? Data{bytes, a[2] == 1} : Data{};
       },
       [](M& m, A a) { m.start_raster(a); }},
  };
  return kRows;
}

// ESC ( U's unit across, in 1/720 inch, or `if_none` without one.
int PrinterModel::unit_across(int if_none) const {
  return unit_ == 0 ? if_none : std::max(1, unit_ / 5);
}

// ESC ( U's unit down, in 1/360 inch: 1/360 without one.
int PrinterModel::unit_down() const {
  return unit_ == 0 ? 1 : std::max(1, unit_ / 10);
}

void PrinterModel::lq_parenthesis(const Arguments& a) {
  const std::size_t count = a[3] + 256u * a[4];
  switch (a[2]) {
    case 'U':  // the unit, m/3600 inch
      if (count >= 1 && a[5] >= 5 && a[5] <= 60 && a[5] % 5 == 0)
        unit_ = a[5];
      break;
    case 'C':  // the page length
      if (count == 2) {
        const int length = parameter(a, 5) * unit_down();
        if (length > 0 && length <= 22 * units_.down) {
          form_length_ = length;
          skip_lines_ = 0;
          top_margin_ = bottom_margin_ = 0;
          top_of_form_here();
        }
      }
      break;
    case 'c':  // the top and bottom margins, from the top of the page
      if (count == 4) {
        const int top = parameter(a, 5) * unit_down();
        const int bottom = parameter(a, 7) * unit_down();
        if (top < bottom && bottom <= form_length_) {
          top_margin_ = top;
          bottom_margin_ = bottom;
          if (y_ < top_margin_ && forms_.back().glyphs.size() == line_start_) {
            y_ = top_margin_;
            deepest_ = std::max(deepest_, y_);
          }
        }
      }
      break;
    case 'V':  // from the top margin
      if (count == 2)
        lq_vertical_position(top_margin_ +
                             static_cast<long>(parameter(a, 5)) * unit_down());
      break;
    case 'v':  // from here, signed
      if (count == 2)
        lq_vertical_position(
            y_ + static_cast<long>(static_cast<std::int16_t>(parameter(a, 5))) *
                     unit_down());
      break;
    case 't':
      if (count == 3)
        lq_assign_table(a);
      break;
    case '^':  // data printed as characters, control codes too
      characters_left_ = count;
      break;
    default:  // graphics mode, bar codes, the rest: nothing to draw
      break;
  }
}

// The paper moves on to a place on the form; back by no more than 179/360
// inch, and never past the end of the form or the bottom margin.
void PrinterModel::lq_vertical_position(long target) {
  const int end = bottom_margin_ > 0 ? bottom_margin_ : form_length_;
  if (target < 0 || target >= end || target < y_ - 179)
    return;
  commit_line();
  if (target >= y_)
    feed_paper(static_cast<int>(target - y_));
  else
    y_ = static_cast<int>(target);
}

void PrinterModel::lq_assign_table(const Arguments& a) {
  const int number = table_number(a[6], a[7]);
  if (number < 0 || (number != 0 && number != 437 && !code_page(number)))
    return;
  const int table = a[5] & 3;
  tables_[table] = number;
  if (table == table_)
    lq_select_table(static_cast<unsigned char>(table));
}

void PrinterModel::lq_select_table(unsigned char table) {
  table_ = table & 3;
  const int number = tables_[table_];
  italic_table_ = number == 0;
  code_page_ = number == 0 || number == 437 ? nullptr : code_page(number);
}

// The faces the preview has stand for the printer's: its sans serif ones
// (Sans Serif, OCR-B, OCR-A, Sans Serif H) drawn in the sans face, the
// others in the serif one.
void PrinterModel::lq_typeface(unsigned char face) {
  style_.sans_serif = face == 1 || face == 5 || face == 6 || face == 11;
}

char32_t PrinterModel::upper_glyph(unsigned char c) const {
  return code_page_ != nullptr ? code_page_[c - 0x80] : graphics_table(c);
}

// ESC ( ^'s data: every byte a character of the table in force.
char32_t PrinterModel::data_glyph(unsigned char c) const {
  if (c < 0x20)
    return control_glyph(c);
  if (c < 0x80)
    return national(national_set_, c);
  if (!italic_table_)
    return upper_glyph(c);
  return c < 0xA0 ? control_glyph(c & 0x7F) : national(national_set_, c & 0x7F);
}

// ESC . c v h m nL nH: m rows of n dots, v and h 1/3600 inch apart, the
// top row where the head stands. The printer lays the rows into passes of
// its own, so every dot prints; the densities are those of a 24-pin head,
// 180 and 360 dots an inch.
void PrinterModel::start_raster(const Arguments& a) {
  const int v = a[3], h = a[4];
  const auto density = [](int step) { return step == 10 || step == 20; };
  if (a[2] > 1 || !density(v) || !density(h))
    return;
  raster_columns_ = a[6] + 256 * a[7];
  raster_row_bytes_ = (raster_columns_ + 7) / 8;
  raster_left_ = static_cast<std::size_t>(a[5]) * raster_row_bytes_;
  raster_taken_ = 0;
  raster_dx_ = h * kDotUnits / kRasterUnits;
  raster_dy_ = v * kPinUnits / kRasterUnits;
  raster_x_ = x_ * (kDotUnits / units_.across);
  raster_top_ = y_ * (kPinUnits / units_.down);
  advance_graphics(raster_columns_ * raster_dx_ * units_.across / kDotUnits);
}

// A raster's rows past the end of the form are not drawn (as a head's
// pins that reach past it are not): a raster may be taller than the form.
void PrinterModel::raster_byte(unsigned char c) {
  --raster_left_;
  const int row =
      raster_top_ +
      static_cast<int>(raster_taken_ / raster_row_bytes_) * raster_dy_;
  const int first = static_cast<int>(raster_taken_ % raster_row_bytes_) * 8;
  ++raster_taken_;
  if (row >= forms_.back().length * (kPinUnits / units_.down))
    return;
  const int right = right_margin_ * (kDotUnits / units_.across);
  for (int bit = 0; bit < 8 && c != 0; ++bit) {
    if ((c >> (7 - bit) & 1) == 0 || first + bit >= raster_columns_)
      continue;
    const int x = raster_x_ + (first + bit) * raster_dx_;
    if (x >= right)
      break;
    dot_layer(raster_dy_).strike(x, row, raster_dy_, 1, 1);
    fed_ = true;
  }
}

}  // namespace zep::preview
