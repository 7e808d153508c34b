#include "preview/printer_model.h"

#include <algorithm>

#include "preview/character_tables.h"

namespace zep::preview {
namespace {

constexpr PrinterUnits kFx850Units{kHorizontalUnits, kVerticalUnits, 1, 15};
// 1/360 inch down holds n/180, n/360 and n/60; 1/720 across every pitch,
// 1/180 and the 24-pin head's 360 dots an inch.
constexpr PrinterUnits kLqUnits{kDotUnits, 360, 2, 18};

// The pins of the tallest head, 48 on the later printers' graphics.
constexpr int kTallestHead = 48;

// The printer's line buffer holds one line: one that fills it, the head
// sent back and forth over it, is printed.
constexpr std::size_t kLineBufferGlyphs = 2048;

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

// The 24-pin printer's tables at power-on: italic, 437, the characters
// defined (drawn as 437) and 437 again.
constexpr int kDefaultTables[4] = {0, 437, 437, 437};

int graphics_width(std::size_t columns, int dots_per_inch, int across) {
  return static_cast<int>(columns * across / dots_per_inch);
}

// The commands only a 24-pin printer has: ESC * at its densities, ESC +,
// ESC ( and raster graphics.
bool only_on_24_pins(const Arguments& a) {
  switch (a[1]) {
    case '*':
      return a[2] >= 32 && a[2] <= 73;
    case '+':
    case '(':
    case '.':
      return true;
    default:
      return false;
  }
}

// The control codes that do nothing on the printer, those without a row
// in the command table, which after ESC I 1 print as characters.
bool idle_control(unsigned char c) { return find_control(c & 0x7F) == nullptr; }

}  // namespace

PrinterModel::PrinterModel(Printer printer)
    : printer_(printer),
      units_(printer == Printer::lq ? kLqUnits : kFx850Units),
      line_spacing_(units_.down / 6),
      right_margin_(8 * units_.across),
      form_length_(66 * line_spacing_) {
  forms_.push_back(Form{form_length_, {}, {}, units_.across, units_.down});
  set_default_tabs();
}

const CommandRow* PrinterModel::escape_row(unsigned char letter) const {
  if (printer_ == Printer::lq)
    if (const CommandRow* row = find_lq_escape(letter))
      return row;
  return find_escape(letter);
}

bool PrinterModel::on_fresh_form() const {
  return !fed_ && forms_.back().glyphs.empty() && forms_.back().dots.empty();
}

std::vector<Form> PrinterModel::forms() const {
  std::vector<Form> out = forms_;
  if (on_fresh_form())
    out.pop_back();
  return out;
}

std::vector<Form> PrinterModel::take_forms() {
  const bool fresh = on_fresh_form();
  std::vector<Form> out = std::move(forms_);
  if (fresh)
    out.pop_back();
  forms_.assign(1, Form{form_length_, {}, {}, units_.across, units_.down});
  placed_.clear();
  line_start_ = 0;
  fed_ = false;
  return out;
}

void PrinterModel::character(unsigned char c) {
  if (controls_printed_ && (c < 0x20 || (c >= 0x80 && c < 0xA0)) &&
      idle_control(c)) {
    print_glyph(c < 0x80 || italic_table_ ? control_glyph(c)
                                          : upper_glyph(c));
  } else if (c < 0x20) {
    control(c);
  } else if (c == 0x7F) {
    delete_character();
  } else if (c < 0x80) {
    print_glyph(national(national_set_, c));
  } else if (!italic_table_ && upper_controls_ && (c < 0xA0 || c == 0xFF)) {
    control(c & 0x7F);  // after ESC 7, the high-bit twins of the controls
  } else if (!italic_table_) {
    print_glyph(upper_glyph(c));
  } else if (c < 0xA0) {
    control(c & 0x7F);  // the high-bit twins of the control codes
  } else if (c < 0xFF) {
    bool italic = style_.italic;
    style_.italic = true;
    print_glyph(national(national_set_, c & 0x7F));
    style_.italic = italic;
  }
}

void PrinterModel::control(unsigned char c) {
  if (const CommandRow* row = find_control(c); row && row->action)
    row->action(*this, Arguments(""));
}

void PrinterModel::hear(const Arguments& arguments) {
  if (telling_ == Telling::open && only_on_24_pins(arguments))
    telling_ = Telling::twenty_four_pin;
}

void PrinterModel::run(const CommandRow& row, const Arguments& arguments) {
  image_left_ = 0;
  raster_left_ = 0;
  characters_left_ = 0;
  if (row.action != nullptr)
    row.action(*this, arguments);
}

void PrinterModel::horizontal_tab() {
  // To the next stop short of the right margin.
  for (int tab : tabs_) {
    int stop = left_margin_ + tab;
    if (stop > x_ && stop < right_margin_) {
      x_ = stop;
      return;
    }
  }
}

void PrinterModel::delete_character() {
  std::vector<PlacedGlyph>& glyphs = forms_.back().glyphs;
  if (glyphs.size() > line_start_) {
    x_ = glyphs.back().x;
    glyphs.pop_back();
  }
}

void PrinterModel::set_form_length(const Arguments& a) {
  int length = a[2] != 0 ? a[2] * line_spacing_ : a[3] * units_.down;
  if (length <= 0 || length > 22 * units_.down)
    return;  // out of range: ignored
  form_length_ = length;
  skip_lines_ = 0;
  top_margin_ = bottom_margin_ = 0;  // they were for the old length
  top_of_form_here();
}

void PrinterModel::set_tabs(const Arguments& a) {
  tabs_.clear();
  int width = cell_width();
  for (std::size_t k = 2; k + 1 < a.size(); ++k)  // the last ends it
    tabs_.push_back(a[k] * width);
}

// Lines of the spacing in force, from the top of the form.
void PrinterModel::set_vertical_tabs(const Arguments& a) {
  vertical_tabs_.clear();
  vertical_tabs_set_ = true;
  for (std::size_t k = 2; k + 1 < a.size(); ++k)
    vertical_tabs_.push_back(a[k] * line_spacing_);
}

void PrinterModel::set_left_margin(unsigned char columns) {
  int margin = columns * cell_width();
  if (margin < right_margin_) {
    discard_line();
    left_margin_ = margin;
    x_ = left_margin_;
  }
}

void PrinterModel::set_right_margin(unsigned char columns) {
  int margin = columns * cell_width();
  if (margin > left_margin_ && margin <= 8 * units_.across) {
    discard_line();
    right_margin_ = margin;
  }
}

void PrinterModel::master_select(unsigned char m) {
  style_.elite = m & 1;
  style_.condensed = m & 4;
  style_.emphasized = m & 8;
  style_.double_strike = m & 16;
  style_.double_width = m & 32;
  style_.italic = m & 64;
  style_.underline = m & 128;
}

// A set the printer does not have leaves the one in force.
void PrinterModel::select_national_set(unsigned char set) {
  if (int row = national_set_row(set); row >= 0)
    national_set_ = row;
}

void PrinterModel::shorthand_image(const Arguments& a) {
  bit_image(shorthand_modes_[shorthand_index(a[1])], a.count());
}

// 9-pin graphics: two bytes a column.
void PrinterModel::nine_pin_image(const Arguments& a) {
  std::size_t columns = a[3] + 256u * a[4];
  int density = kGraphicsDensity[a[2] & 7];
  start_image(columns, density, 2, 15, true);
  advance_graphics(graphics_width(columns, density, units_.across));
}

int PrinterModel::shorthand_index(unsigned char letter) {
  return letter == 'K' ? 0 : letter == 'L' ? 1 : letter == 'Y' ? 2 : 3;
}

// Graphics pass under the head: their columns are drawn and their width
// moves it, whatever falls past the margin.
void PrinterModel::bit_image(unsigned char mode_number,
                                std::size_t columns) {
  BitImageMode mode = bit_image_mode(mode_number);
  start_image(columns, mode.dots_per_inch, mode.bytes_per_column,
              mode.bytes_per_column == 1   ? units_.eight_pin_pitch
              : mode.bytes_per_column == 3 ? 6
                                           : 3,
              false);
  // The 24-pin head's densities at which a pin cannot fire twice running:
  // 120 dots an inch at double speed, 240, and 360 of 24 or 48 pins.
  no_adjacent_ = printer_ == Printer::lq &&
                 (mode_number == 2 || mode_number == 3 || mode_number == 40 ||
                  mode_number == 72);
  advance_graphics(graphics_width(columns, mode.dots_per_inch, units_.across));
}

void PrinterModel::print_glyph(char32_t ch) {
  if (forms_.back().glyphs.size() - line_start_ >= kLineBufferGlyphs)
    commit_line();
  if (placed_.size() >= kMostGlyphsOnAForm) {
    overfull_ = true;
    return;
  }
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
void PrinterModel::vertical_tab() {
  if (!vertical_tabs_set_) {
    line_feed();
    return;
  }
  carriage_return();
  if (vertical_tabs_.empty())
    return;
  // The 24-pin printer's stops lie on the form: one past its end is none
  // (the FX-850's paper runs on to it through the forms between).
  const bool on_form = printer_ == Printer::lq;
  for (int stop : vertical_tabs_) {
    if (stop > y_ && (!on_form || stop < form_length_)) {
      feed_paper(stop - y_);
      return;
    }
  }
  form_feed();
}

// The head back at the left margin; what was printed stays, the next
// line starts, and SO's double width ends with the line.
void PrinterModel::carriage_return() {
  commit_line();
  one_line_double_ = false;
  x_ = left_margin_;
}

std::size_t PrinterModel::GlyphHash::operator()(const PlacedGlyph& g) const {
  const GlyphStyle& s = g.style;
  std::uint64_t style = s.elite | s.condensed << 1 | s.double_width << 2 |
                        s.nlq << 3 | s.sans_serif << 4 | s.emphasized << 5 |
                        s.double_strike << 6 | s.italic << 7 |
                        s.underline << 8 | s.double_height << 9 |
                        static_cast<unsigned>(s.script) << 10;
  std::uint64_t key = static_cast<std::uint64_t>(g.ch) ^
                      static_cast<std::uint64_t>(g.x) << 21 ^
                      static_cast<std::uint64_t>(g.y) << 34 ^
                      static_cast<std::uint64_t>(g.width) << 50 ^ style << 52;
  return std::hash<std::uint64_t>()(key);
}

// The current line is printed: what it struck where the same glyph stands
// already adds nothing.
void PrinterModel::commit_line() {
  std::vector<PlacedGlyph>& glyphs = forms_.back().glyphs;
  std::size_t kept = line_start_;
  for (std::size_t i = line_start_; i < glyphs.size(); ++i)
    if (placed_.insert(glyphs[i]).second)
      glyphs[kept++] = glyphs[i];
  glyphs.resize(kept);
  line_start_ = kept;
}

// The places of the marks on the form the paper rests on, afresh.
void PrinterModel::index_form() {
  placed_.clear();
  const Form& form = forms_.back();
  for (std::size_t i = 0; i < line_start_; ++i)
    placed_.insert(form.glyphs[i]);
}

void PrinterModel::line_feed() {
  carriage_return();
  feed_paper(line_spacing_);
}

void PrinterModel::feed_paper(int units) {
  y_ += units;
  deepest_ = std::max(deepest_, y_);
  fed_ = true;
  int bottom = form_length_ - skip_lines_ * line_spacing_;
  if ((skip_lines_ > 0 && y_ >= bottom) ||
      (bottom_margin_ > 0 && y_ >= bottom_margin_)) {
    new_form();  // skip over the perforation to the next top of form
  } else {
    while (y_ >= form_length_) {
      int carried = y_ - form_length_;  // the paper just moves on
      new_form();
      y_ = deepest_ = carried;
      fed_ = carried > 0;
    }
  }
}

std::vector<Form> PrinterModel::take_finished_forms() {
  std::vector<Form> finished;
  if (forms_.size() < 2)
    return finished;
  finished.assign(std::make_move_iterator(forms_.begin()),
                  std::make_move_iterator(forms_.end() - 1));
  forms_.erase(forms_.begin(), forms_.end() - 1);
  return finished;
}

void PrinterModel::form_feed() {
  carriage_return();
  new_form();
}

void PrinterModel::new_form() {
  if (telling_ == Telling::open)
    telling_ = Telling::nine_pin;
  forms_.push_back(Form{form_length_, {}, {}, units_.across, units_.down});
  line_start_ = 0;
  placed_.clear();
  y_ = deepest_ = top_margin_;
  fed_ = false;
}

// A new form length or a reset makes the current line the top of form.
void PrinterModel::top_of_form_here() {
  // Paper that ran back is taken as far as it had come: what it printed
  // there, the line too, stays on the form that ends.
  if (y_ < deepest_) {
    commit_line();
    y_ = deepest_;
  }
  if (y_ == 0) {
    // The form the head stands at the top of takes the new length: what
    // was struck on it, a raster taller than the new form, goes only as
    // far down as on any form of that length.
    forms_.back().length = form_length_;
    std::vector<DotLayer>& dots = forms_.back().dots;
    for (DotLayer& layer : dots)
      drop_dots_past_form(layer);
    std::erase_if(dots, [](const DotLayer& layer) { return layer.empty(); });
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
  // Dots below the line's top are on the paper the new form begins with,
  // as far as the tallest head reaches past its end: a raster's rows
  // further down, which a shorter form leaves behind, are not drawn.
  std::vector<DotLayer>& dots = forms_.back().dots;
  std::vector<DotLayer> line_dots;
  for (DotLayer& layer : dots) {
    DotLayer below = layer.split_at(y_ * (kPinUnits / units_.down));
    drop_dots_past_form(below);
    if (!below.empty())
      line_dots.push_back(std::move(below));
  }
  std::erase_if(dots, [](const DotLayer& layer) { return layer.empty(); });
  forms_.back().length = y_;  // the form the printer counted ends here
  // A reset or a new length part-way down the paper tells nothing of the
  // printer: it finishes no form the paper was fed through.
  const Telling told = telling_;
  new_form();
  telling_ = told;
  for (PlacedGlyph& glyph : line)
    glyph.y = 0;
  line_start_ = line.size() - unprinted;
  forms_.back().glyphs = std::move(line);
  forms_.back().dots = std::move(line_dots);
  index_form();
  fed_ = !forms_.back().glyphs.empty() || !forms_.back().dots.empty();
}

// Dots further down than the tallest head reaches past the end of a form
// of the length in force.
void PrinterModel::drop_dots_past_form(DotLayer& layer) const {
  layer.split_at(form_length_ * (kPinUnits / units_.down) +
                 kTallestHead * layer.pin_pitch());
}

void PrinterModel::discard_line() {
  forms_.back().glyphs.resize(line_start_);
  x_ = left_margin_;
}

void PrinterModel::reset() {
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
  line_spacing_ = units_.down / 6;
  skip_lines_ = 0;
  left_margin_ = 0;
  right_margin_ = 8 * units_.across;
  extra_space_ = 0;
  x_ = 0;
  set_default_tabs();
  form_length_ = 66 * line_spacing_;
  code_page_ = nullptr;
  std::copy_n(kDefaultTables, 4, tables_);
  table_ = 1;
  unit_ = 0;
  top_margin_ = 0;
  bottom_margin_ = 0;
  top_of_form_here();
}

// A bit image's bytes, a column at a time: a column's dots are struck
// where the head is, unless it falls past the right margin, where the
// printer drops them.
void PrinterModel::start_image(std::size_t columns, int dots_per_inch,
                               int bytes_per_column, int pin_pitch,
                               bool nine_pin) {
  image_left_ = columns * static_cast<std::size_t>(bytes_per_column);
  image_x_ = x_ * (kDotUnits / units_.across);
  image_step_ = kDotUnits / dots_per_inch;
  image_bytes_ = bytes_per_column;
  image_pitch_ = pin_pitch;
  image_pins_ = nine_pin ? 9 : 8 * bytes_per_column;
  nine_pin_ = nine_pin;
  image_column_ = 0;
  image_taken_ = 0;
  no_adjacent_ = false;
  image_fired_ = 0;
}

void PrinterModel::data_byte(unsigned char c) {
  if (raster_left_ > 0) {
    raster_byte(c);
    return;
  }
  if (characters_left_ > 0) {
    --characters_left_;
    print_glyph(data_glyph(c));
    return;
  }
  if (image_left_ == 0)
    return;  // data that shows nothing
  --image_left_;
  if (nine_pin_ && image_taken_ == 1) {
    image_column_ = (image_column_ << 1) | (c >> 7);
  } else {
    image_column_ = (image_column_ << 8) | c;
  }
  if (++image_taken_ < image_bytes_)
    return;
  if (no_adjacent_) {
    image_column_ &= ~image_fired_;
    image_fired_ = image_column_;
  }
  if (image_column_ != 0 &&
      image_x_ < right_margin_ * (kDotUnits / units_.across))
    strike_column();
  image_x_ += image_step_;
  image_column_ = 0;
  image_taken_ = 0;
}

// The column's fired pins, the top pin first.
void PrinterModel::strike_column() {
  dot_layer(image_pitch_)
      .strike(image_x_, y_ * (kPinUnits / units_.down), image_pitch_,
              image_pins_, image_column_);
  fed_ = true;
}

DotLayer& PrinterModel::dot_layer(int pin_pitch) {
  std::vector<DotLayer>& layers = forms_.back().dots;
  for (DotLayer& layer : layers)
    if (layer.pin_pitch() == pin_pitch)
      return layer;
  return layers.emplace_back(pin_pitch);
}

// The printer drops the dots that fall past the right margin: the head
// stops there, however wide the image.
void PrinterModel::advance_graphics(int width) {
  x_ = x_ + std::min(width, std::max(0, right_margin_ - x_));
}

int PrinterModel::cell_width() const {
  // 10, 12, 17.14 and 20 characters an inch.
  const int across = units_.across;
  int width = style_.condensed ? (style_.elite ? across / 20 : across * 7 / 120)
                               : (style_.elite ? across / 12 : across / 10);
  if (style_.double_width || one_line_double_)
    width *= 2;
  return width;
}

// Every 8 columns of pica, whatever the pitch later becomes.
void PrinterModel::set_default_tabs() {
  tabs_.clear();
  const int every = 8 * (units_.across / 10);
  for (int tab = every; tab < 8 * units_.across; tab += every)
    tabs_.push_back(tab);
}

}  // namespace zep::preview
