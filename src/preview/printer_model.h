#ifndef ZEP_PREVIEW_PRINTER_MODEL_H_
#define ZEP_PREVIEW_PRINTER_MODEL_H_

// What a printer does with the commands of a byte stream, as marks on
// paper: its head, its paper, its settings, and the forms it has printed.
// Two printers: the FX-850, a 9-pin printer, and a 24-pin ESC/P 2 printer
// of the LQ line, whose finer head keeps finer units and knows more
// commands.

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

#include "preview/escp_commands.h"
#include "preview/form.h"

namespace zep::preview {

enum class Printer { fx850, lq };

// How a stream tells which printer it was made for: by the first command
// that only a 24-pin printer has, or, once a form is finished without one,
// as a 9-pin stream.
enum class Telling { open, nine_pin, twenty_four_pin };

// The units a printer keeps its positions in.
struct PrinterUnits {
  int across;  // an inch across: 240 (FX-850), 720 (LQ)
  int down;    // an inch down: 216, 360
  int fine;    // ESC 3's n/216 or n/180 inch, in `down`
  int eight_pin_pitch;  // 1/1080 inch between the pins of 8-dot graphics
};

class PrinterModel {
 public:
  explicit PrinterModel(Printer printer = Printer::fx850);

  // A byte that is no part of an ESC command: a character to print, or a
  // control code.
  void character(unsigned char c);
  // An ESC command, whole, that this printer may not know: what it tells.
  void hear(const Arguments& arguments);
  // An ESC command, whole.
  void run(const CommandRow& row, const Arguments& arguments);
  // A byte of the data that the last command announced.
  void data_byte(unsigned char c);
  // FS 3 n on the 24-pin printer: line spacing n/360 inch.
  void fs_line_spacing(unsigned char n) { line_spacing_ = n; }

  // The forms the paper has been fed through and not yet taken, the one it
  // rests on included when anything was printed on it or it was fed
  // part-way. A form that the last form feed brought up fresh is not.
  std::vector<Form> forms() const;
  // The same, handed over: the model is done with.
  std::vector<Form> take_forms();
  // Hands over the forms that are finished (every one before the form the
  // paper rests on) and forgets them.
  std::vector<Form> take_finished_forms();

  // The command table; its actions are the printer's own.
  static std::span<const CommandRow> rows();
  // The 24-pin printer's rows where they differ from the table's, and
  // those of its own commands.
  static std::span<const CommandRow> lq_rows();
  // The row of ESC `letter` on this printer, or null.
  const CommandRow* escape_row(unsigned char letter) const;

  Printer printer() const { return printer_; }
  // What the commands so far tell of the printer the stream is for.
  Telling telling() const { return telling_; }

  // A form holds at most this many different glyphs: a page of condensed
  // text at the finest spacing, each struck in a few styles, has fewer. A
  // stream that puts more on one form (one made to, since the same glyph
  // struck again adds none) is refused rather than drawn in memory without
  // bound.
  static constexpr std::size_t kMostGlyphsOnAForm = 400000;
  bool overfull() const { return overfull_; }

 private:
  // The paper rests on a form that nothing has touched.
  bool on_fresh_form() const;
  void control(unsigned char c);
  void print_glyph(char32_t ch);

  void set_form_length(const Arguments& a);
  void set_tabs(const Arguments& a);
  void set_vertical_tabs(const Arguments& a);
  void set_left_margin(unsigned char columns);
  void set_right_margin(unsigned char columns);
  void master_select(unsigned char m);
  void select_national_set(unsigned char set);
  void shorthand_image(const Arguments& a);
  void nine_pin_image(const Arguments& a);
  void bit_image(unsigned char mode_number, std::size_t columns);
  void advance_graphics(int width);
  DotLayer& dot_layer(int pin_pitch);
  void strike_column();
  void start_image(std::size_t columns, int dots_per_inch,
                   int bytes_per_column, int pin_pitch, bool nine_pin);
  static int shorthand_index(unsigned char letter);  // K, L, Y, Z: 0-3

  // The 24-pin printer's own.
  void lq_parenthesis(const Arguments& a);
  void lq_vertical_position(long target);
  void lq_assign_table(const Arguments& a);
  void lq_select_table(unsigned char table);
  void lq_typeface(unsigned char face);
  void start_raster(const Arguments& a);
  void raster_byte(unsigned char c);
  char32_t upper_glyph(unsigned char c) const;
  char32_t data_glyph(unsigned char c) const;
  int unit_across(int if_none) const;
  int unit_down() const;

  void carriage_return();
  void commit_line();
  void index_form();
  void horizontal_tab();
  void line_feed();
  void vertical_tab();
  void feed_paper(int units);
  void form_feed();
  void new_form();
  void discard_line();
  void delete_character();
  void reset();
  // The advance of one character now, which is also one column of the
  // pitch for margins and tabs.
  int cell_width() const;
  void set_default_tabs();
  void top_of_form_here();
  void drop_dots_past_form(DotLayer& layer) const;

  Printer printer_;
  PrinterUnits units_;
  Telling telling_ = Telling::open;
  std::vector<Form> forms_;
  // The glyphs on the form the paper rests on, by place: the same glyph
  // struck again where it stands adds no mark, so that overprinting costs
  // no memory (dots struck again are a bit set again). Glyphs count once
  // their line is printed; until then CAN and DEL may take them back.
  struct GlyphHash {
    std::size_t operator()(const PlacedGlyph& g) const;
  };
  std::unordered_set<PlacedGlyph, GlyphHash> placed_;

  // The bit image being taken, a column at a time.
  std::size_t image_left_ = 0;  // its bytes still to come
  int image_x_ = 0;             // 1/720 inch, where its next column goes
  int image_step_ = 0;          // 1/720 inch from one column to the next
  int image_bytes_ = 1;         // bytes a column
  int image_pitch_ = 15;        // 1/1080 inch between pins
  int image_pins_ = 8;
  bool nine_pin_ = false;       // ESC ^: the second byte's top bit is pin 9
  std::uint64_t image_column_ = 0;
  int image_taken_ = 0;  // bytes of the column so far
  // 360 dots an inch on a 24-pin head: a pin that fired cannot fire again
  // in the next column of the same pass.
  bool no_adjacent_ = false;
  std::uint64_t image_fired_ = 0;  // the last column's pins that fired

  // A raster image being taken (ESC .), a row of bytes at a time.
  std::size_t raster_left_ = 0;  // its bytes still to come
  int raster_x_ = 0, raster_dx_ = 0;  // 1/720 inch: first column, step
  int raster_top_ = 0, raster_dy_ = 0;  // 1/1080 inch: first row, step
  int raster_row_bytes_ = 0;
  int raster_columns_ = 0;
  std::size_t raster_taken_ = 0;  // bytes so far
  std::size_t characters_left_ = 0;  // ESC ( ^: data printed as characters

  GlyphStyle style_;
  bool one_line_double_ = false;  // SO: until the end of the line
  bool italic_table_ = false;
  // The table bytes 128-255 print from, other than the italic one: null,
  // code page 437 (the Epson Extended Graphics table).
  const char32_t* code_page_ = nullptr;
  // The 24-pin printer's four tables, as ESC ( t assigns them and ESC t
  // selects one: a code page's number, or 0 for the italic table.
  int tables_[4] = {0, 437, 437, 437};  // as ESC @ sets them
  int table_ = 1;
  int unit_ = 0;  // ESC ( U, in 1/3600 inch; 0: none given
  int top_margin_ = 0, bottom_margin_ = 0;  // ESC ( c; 0 bottom: none
  // ESC 7: in the graphics table, 0x80-0x9F and 0xFF are control codes;
  // ESC 6 (as the switches set the graphics table): printed.
  bool upper_controls_ = false;
  // ESC I 1: the control codes that do nothing print as characters (as on
  // Epson's later 9-pin printers; the FX-850's own manual is silent).
  bool controls_printed_ = false;
  int national_set_ = 0;  // ESC R's set, as a row of its table
  // The ESC * modes that ESC K, L, Y and Z stand for, as ESC ? sets them.
  unsigned char shorthand_modes_[4] = {0, 1, 2, 3};
  int x_ = 0, y_ = 0;
  int deepest_ = 0;  // the lowest y_ on this form: ESC ( v can run back
  int line_spacing_;
  int skip_lines_ = 0;  // ESC N
  int left_margin_ = 0, right_margin_;
  int extra_space_ = 0;             // ESC SP
  std::vector<int> tabs_;           // from the left margin
  std::vector<int> vertical_tabs_;  // from the top of the form
  bool vertical_tabs_set_ = false;  // ESC B came since the last reset
  int form_length_;
  std::size_t line_start_ = 0;  // first glyph of the unprinted line
  bool fed_ = false;  // the current form has moved or been printed on
  bool overfull_ = false;
};

}  // namespace zep::preview

#endif  // ZEP_PREVIEW_PRINTER_MODEL_H_
