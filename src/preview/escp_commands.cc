#include "preview/escp_commands.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "preview/printer_model.h"

namespace zep::preview {
namespace {

// Length rules, as the rows use them.
template <std::size_t kLength>
std::size_t fixed(std::string_view) {
  return kLength;
}

// ESC C n, or ESC C NUL n.
std::size_t form_length(std::string_view g) {
  return g.size() < 3 ? 0 : g[2] == 0 ? 4 : 3;
}

// A list of stops from byte `kFirst` on, ended by NUL or by its
// `kMost`-th stop; ESC D's also by a stop smaller than the one before it.
template <std::size_t kFirst, std::size_t kMost, bool kRising>
std::size_t stop_list(std::string_view g) {
  if (g.size() <= kFirst)
    return 0;
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(g[k]); };
  std::size_t last = g.size() - 1;
  bool smaller = kRising && last > kFirst && at(last) < at(last - 1);
  return at(last) == 0 || smaller || g.size() > kFirst + kMost ? g.size() : 0;
}

// A parameter that may also come as the digit: 0 or '0', 1 or '1'.
bool flag(unsigned char parameter) { return parameter & 1; }

}  // namespace

// Every control code and ESC command of the FX-850, and those of later
// ESC/P printers that streams carry, one row each. A control code without
// a row does nothing on the printer (and prints after ESC I 1); an ESC
// command without an action is passed over at its right length, with its
// data.
std::span<const CommandRow> PrinterModel::rows() {
  using M = PrinterModel;
  using A = const Arguments&;
  using Kind = CommandRow::Kind;
  constexpr Kind C = Kind::control, E = Kind::escape;
  // Rules and actions that more than one row has.
  constexpr auto image_data = [](const M& m, A) { return Data{m.image_left_}; };
  constexpr auto double_width_line = [](M& m, A) { m.one_line_double_ = true; };
  constexpr auto condensed = [](M& m, A) { m.style_.condensed = true; };
  constexpr auto shorthand = [](M& m, A a) { m.shorthand_image(a); };
  static const CommandRow kRows[] = {
      // Control codes. BEL, DC3 and ESC's high-bit twin do nothing that
      // shows, but they are not idle: ESC I 1 does not print them.
      {C, 0x07, nullptr, nullptr, nullptr},
      {C, 0x08, nullptr, nullptr,  // BS: prints the buffer, then moves
       [](M& m, A) {
         m.commit_line();
         m.x_ = std::max(m.left_margin_, m.x_ - m.cell_width() - m.extra_space_);
       }},
      {C, 0x09, nullptr, nullptr, [](M& m, A) { m.horizontal_tab(); }},
      {C, 0x0A, nullptr, nullptr, [](M& m, A) { m.line_feed(); }},  // LF
      {C, 0x0B, nullptr, nullptr, [](M& m, A) { m.vertical_tab(); }},
      {C, 0x0C, nullptr, nullptr, [](M& m, A) { m.form_feed(); }},
      {C, 0x0D, nullptr, nullptr, [](M& m, A) { m.carriage_return(); }},
      {C, 0x0E, nullptr, nullptr, double_width_line},  // SO
      {C, 0x0F, nullptr, nullptr, condensed},          // SI
      {C, 0x12, nullptr, nullptr,
       [](M& m, A) { m.style_.condensed = false; }},
      {C, 0x13, nullptr, nullptr, nullptr},
      {C, 0x14, nullptr, nullptr, [](M& m, A) { m.one_line_double_ = false; }},
      {C, 0x18, nullptr, nullptr, [](M& m, A) { m.discard_line(); }},  // CAN
      {C, 0x1B, nullptr, nullptr, nullptr},

      // Vertical motion and the form.
      {E, '@', fixed<2>, nullptr, [](M& m, A) { m.reset(); }},
      {E, 'C', form_length, nullptr, [](M& m, A a) { m.set_form_length(a); }},
      {E, 'N', fixed<3>, nullptr, [](M& m, A a) { m.skip_lines_ = a[2]; }},
      {E, 'O', fixed<2>, nullptr, [](M& m, A) { m.skip_lines_ = 0; }},
      // 1/8, 7/72 (7/60 on 24 pins) and 1/6 inch; n/216 (n/180) and n/72
      // (n/60) inch.
      {E, '0', fixed<2>, nullptr,
       [](M& m, A) { m.line_spacing_ = m.units_.down / 8; }},
      {E, '1', fixed<2>, nullptr,
       [](M& m, A) { m.line_spacing_ = 21 * m.units_.fine; }},
      {E, '2', fixed<2>, nullptr,
       [](M& m, A) { m.line_spacing_ = m.units_.down / 6; }},
      {E, '3', fixed<3>, nullptr,
       [](M& m, A a) { m.line_spacing_ = a[2] * m.units_.fine; }},
      {E, 'A', fixed<3>, nullptr,
       [](M& m, A a) { m.line_spacing_ = 3 * a[2] * m.units_.fine; }},
      {E, 'J', fixed<3>, nullptr,
       [](M& m, A a) {
         m.commit_line();
         m.feed_paper(a[2] * m.units_.fine);
       }},
      // ESC j, the reverse feed of some later models: paper that ran back
      // would put printed lines on the far side of a new top of form.
      {E, 'j', fixed<3>, nullptr, nullptr},
      {E, 'B', stop_list<2, 16, false>, nullptr,
       [](M& m, A a) { m.set_vertical_tabs(a); }},
      // VFU channels: VT uses ESC B's stops.
      {E, 'b', stop_list<3, 16, false>, nullptr, nullptr},
      {E, '/', fixed<3>, nullptr, nullptr},
      {E, 'e', fixed<4>, nullptr, nullptr},
      {E, 'f', fixed<4>, nullptr, nullptr},
      // Horizontal motion and margins.
      {E, 'l', fixed<3>, nullptr, [](M& m, A a) { m.set_left_margin(a[2]); }},
      {E, 'Q', fixed<3>, nullptr, [](M& m, A a) { m.set_right_margin(a[2]); }},
      {E, '$', fixed<4>, nullptr,
       [](M& m, A a) {
         int position = m.left_margin_ + static_cast<int>(a.count()) *
                                             (m.units_.across / 60);
         if (position < m.right_margin_)
           m.x_ = position;
       }},
      {E, '\\', fixed<4>, nullptr,
       [](M& m, A a) {
         int position = m.x_ + 2 * static_cast<std::int16_t>(a.count());
         if (position >= m.left_margin_ && position < m.right_margin_)
           m.x_ = position;
       }},
      {E, 'D', stop_list<2, 32, true>, nullptr,
       [](M& m, A a) { m.set_tabs(a); }},
      {E, 'a', fixed<3>, nullptr, nullptr},  // justification: left as sent
      {E, ' ', fixed<3>, nullptr,
       [](M& m, A a) { m.extra_space_ = 2 * a[2]; }},
      // Pitch, quality and style.
      {E, 'P', fixed<2>, nullptr, [](M& m, A) { m.style_.elite = false; }},
      {E, 'M', fixed<2>, nullptr, [](M& m, A) { m.style_.elite = true; }},
      {E, 'g', fixed<2>, nullptr, nullptr},
      {E, 'p', fixed<3>, nullptr, nullptr},  // proportional: printed at pica
      {E, 'x', fixed<3>, nullptr,
       [](M& m, A a) { m.style_.nlq = flag(a[2]); }},
      {E, 'k', fixed<3>, nullptr,
       [](M& m, A a) { m.style_.sans_serif = flag(a[2]); }},
      {E, '!', fixed<3>, nullptr, [](M& m, A a) { m.master_select(a[2]); }},
      {E, 'E', fixed<2>, nullptr, [](M& m, A) { m.style_.emphasized = true; }},
      {E, 'F', fixed<2>, nullptr, [](M& m, A) { m.style_.emphasized = false; }},
      {E, 'G', fixed<2>, nullptr,
       [](M& m, A) { m.style_.double_strike = true; }},
      {E, 'H', fixed<2>, nullptr,
       [](M& m, A) { m.style_.double_strike = false; }},
      {E, '4', fixed<2>, nullptr, [](M& m, A) { m.style_.italic = true; }},
      {E, '5', fixed<2>, nullptr, [](M& m, A) { m.style_.italic = false; }},
      {E, '-', fixed<3>, nullptr,
       [](M& m, A a) { m.style_.underline = flag(a[2]); }},
      {E, 'W', fixed<3>, nullptr,
       [](M& m, A a) { m.style_.double_width = flag(a[2]); }},
      {E, 0x0E, fixed<2>, nullptr, double_width_line},  // ESC SO, as SO
      {E, 0x0F, fixed<2>, nullptr, condensed},          // ESC SI, as SI
      {E, 'w', fixed<3>, nullptr,
       [](M& m, A a) { m.style_.double_height = flag(a[2]); }},
      {E, 'S', fixed<3>, nullptr,
       [](M& m, A a) {
         m.style_.script =
             flag(a[2]) ? GlyphStyle::Script::sub : GlyphStyle::Script::super;
       }},
      {E, 'T', fixed<2>, nullptr,
       [](M& m, A) { m.style_.script = GlyphStyle::Script::none; }},
      // Character tables.
      {E, 't', fixed<3>, nullptr,
       [](M& m, A a) { m.italic_table_ = (a[2] & 3) == 0; }},
      {E, '6', fixed<2>, nullptr, [](M& m, A) { m.upper_controls_ = false; }},
      {E, '7', fixed<2>, nullptr, [](M& m, A) { m.upper_controls_ = true; }},
      {E, 'I', fixed<3>, nullptr,
       [](M& m, A a) { m.controls_printed_ = flag(a[2]); }},
      {E, 'R', fixed<3>, nullptr,
       [](M& m, A a) { m.select_national_set(a[2]); }},
      {E, '%', fixed<3>, nullptr, nullptr},
      {E, ':', fixed<5>, nullptr, nullptr},
      // Characters c1..c2 defined: an attribute and 11 columns each.
      {E, '&', fixed<5>,
       [](const M&, A a) {
         return Data{a[4] >= a[3] ? (a[4] - a[3] + 1u) * 12u : 0};
       },
       nullptr},
      // Bit images.
      {E, 'K', fixed<4>, image_data, shorthand},
      {E, 'L', fixed<4>, image_data, shorthand},
      {E, 'Y', fixed<4>, image_data, shorthand},
      {E, 'Z', fixed<4>, image_data, shorthand},
      {E, '*', fixed<5>, image_data,
       [](M& m, A a) { m.bit_image(a[2], a[3] + 256u * a[4]); }},
      {E, '^', fixed<5>, image_data, [](M& m, A a) { m.nine_pin_image(a); }},
      {E, '?', fixed<4>, nullptr,  // ESC ? s n: ESC s now means ESC * n
       [](M& m, A a) {
         if (std::string_view("KLYZ").find(static_cast<char>(a[2])) !=
             std::string_view::npos)
           m.shorthand_modes_[shorthand_index(a[2])] = a[3];
       }},
      // The mechanism: nothing that shows.
      {E, 'U', fixed<3>, nullptr, nullptr},
      {E, '<', fixed<2>, nullptr, nullptr},
      {E, 's', fixed<3>, nullptr, nullptr},
      {E, '8', fixed<2>, nullptr, nullptr},
      {E, '9', fixed<2>, nullptr, nullptr},
      {E, 0x19, fixed<3>, nullptr, nullptr},
      {E, '=', fixed<2>, nullptr, nullptr},
      {E, '>', fixed<2>, nullptr, nullptr},
      {E, '#', fixed<2>, nullptr, nullptr},
      {E, 'i', fixed<3>, nullptr, nullptr},
      {E, 'r', fixed<3>, nullptr, nullptr},  // colour
      // ESC/P 2: ESC c nL nH, ESC X m nL nH, and ESC ( with its own count.
      {E, 'c', fixed<4>, nullptr, nullptr},
      {E, 'X', fixed<5>, nullptr, nullptr},
      {E, '(', fixed<5>, [](const M&, A a) { return Data{a[3] + 256u * a[4]}; },
       nullptr},
      // ESC . c v h m nL nH: m rows of n dots, raw (c = 0) or run-length
      // coded (c = 1); other codings are passed over with their header.
      {E, '.', fixed<8>,
       [](const M&, A a) {
         std::size_t bytes = a[5] * ((a[6] + 256u * a[7] + 7) / 8);
         return a[2] <= 1 ? Data{bytes, a[2] == 1} : Data{};
       },
       nullptr},
  };
  return kRows;
}

std::span<const CommandRow> command_rows() { return PrinterModel::rows(); }

namespace {

// Each kind's rows by code.
std::array<const CommandRow*, 256> index_of(CommandRow::Kind kind,
                                            std::span<const CommandRow> table) {
  std::array<const CommandRow*, 256> rows{};
  for (const CommandRow& row : table)
    if (row.kind == kind)
      rows[row.code] = &row;
  return rows;
}

std::array<const CommandRow*, 256> index_of(CommandRow::Kind kind) {
  return index_of(kind, command_rows());
}

}  // namespace

const CommandRow* find_lq_escape(unsigned char letter) {
  static const auto index =
      index_of(CommandRow::Kind::escape, PrinterModel::lq_rows());
  return index[letter];
}

const CommandRow* find_control(unsigned char c) {
  static const auto index = index_of(CommandRow::Kind::control);
  return index[c];
}

const CommandRow* find_escape(unsigned char letter) {
  static const auto index = index_of(CommandRow::Kind::escape);
  return index[letter];
}

}  // namespace zep::preview
