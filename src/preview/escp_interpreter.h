#ifndef ZEP_PREVIEW_ESCP_INTERPRETER_H_
#define ZEP_PREVIEW_ESCP_INTERPRETER_H_

// What an FX-850 does with a byte stream, as positions on paper: the 9-pin
// ESC/P command set turned into placed glyphs, form by form. Nothing here
// draws.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zep::preview {

// Horizontal positions are in 1/240 inch, vertical ones in 1/216 inch: the
// grids that hold every pitch and every line spacing of a 9-pin printer.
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

// One column of a bit image: the pins it fires, top pin first. Across, in
// 1/720 inch, the grid every graphics density falls on; down, the top of
// the print line in 1/216 inch and the distance between pins in 1/1080
// inch (1/72 inch on a 9-pin head, 1/180 and 1/360 on later ones).
inline constexpr int kDotUnits = 720;
inline constexpr int kPinUnits = 1080;

struct DotColumn {
  int x = 0;                // 1/720 inch from the left end of the print line
  int y = 0;                // top pin, 1/216 inch from the top of the form
  int pin_pitch = 15;       // 1/1080 inch between pins
  int pins = 8;             // how many of `fired` count
  std::uint64_t fired = 0;  // bit pins-1 is the top pin
  bool operator==(const DotColumn&) const = default;
};

struct Form {
  int length = kDefaultFormLength;
  std::vector<PlacedGlyph> glyphs;
  std::vector<DotColumn> dots;
  bool operator==(const Form&) const = default;
};

class EscpInterpreter {
 public:
  EscpInterpreter();

  // Bytes may come in any pieces: a command split between two calls is
  // taken whole.
  void feed(std::string_view bytes);

  // The forms the paper has been fed through and not yet taken, the one it
  // rests on included when anything was printed on it or it was fed
  // part-way. A form that the last form feed brought up fresh is not.
  std::vector<Form> forms() const;

  // Hands over the forms that are finished (every one before the form the
  // paper rests on) and forgets them, so that a long stream is drawn form
  // by form in memory that does not grow with it.
  std::vector<Form> take_finished_forms();

 private:
  void byte(unsigned char c);
  void control(unsigned char c);
  void print_glyph(char32_t ch);

  // An ESC command's bytes, ESC and its letter first; past the end, 0.
  class Arguments {
   public:
    explicit Arguments(std::string bytes) : bytes_(std::move(bytes)) {}
    unsigned char operator[](std::size_t k) const {
      return k < bytes_.size() ? static_cast<unsigned char>(bytes_[k]) : 0;
    }
    std::size_t size() const { return bytes_.size(); }
    // nL + 256 nH after the letter.
    std::size_t count() const { return (*this)[2] + 256u * (*this)[3]; }

   private:
    std::string bytes_;
  };
  // How a command's bytes end: at a fixed length; at 3 or 4 by its first
  // parameter (ESC C); or at a terminator (ESC D, B, b).
  enum class Extent { fixed, form_length, list };
  struct CommandRow {
    unsigned char letter;
    std::uint8_t length;  // in all, ESC included, for Extent::fixed
    Extent extent;
    void (*action)(EscpInterpreter&, const Arguments&);  // null: skipped
  };
  static const CommandRow* find_command(unsigned char letter);
  enum class Mode { text, escape, parameters, list, data, run_length };

  void command();  // the complete command in command_
  // How many bytes the command in command_ takes in all, or 0 when more
  // must come to tell.
  std::size_t command_length() const;
  bool list_complete() const;
  void set_form_length(const Arguments& a);
  void set_tabs(const Arguments& a);
  void set_vertical_tabs(const Arguments& a);
  void set_left_margin(unsigned char columns);
  void set_right_margin(unsigned char columns);
  void master_select(unsigned char m);
  void select_national_set(unsigned char set);
  void shorthand_image(const Arguments& a);
  void nine_pin_image(const Arguments& a);
  void raster_image(const Arguments& a);
  void run_length_byte(unsigned char c);

  void line_feed();
  void vertical_tab();
  void feed_paper(int units);
  void form_feed();
  void new_form();
  void discard_line();
  void reset();
  void advance_graphics(int width);
  // The advance of one character now, which is also one column of the
  // pitch for margins and tabs.
  int cell_width() const;
  void set_default_tabs();
  void top_of_form_here();

  std::vector<Form> forms_;
  Mode mode_ = Mode::text;
  // ESC . 1: bytes the coded raster still makes, and the run being read.
  std::size_t run_length_left_ = 0;
  std::size_t run_literal_ = 0;
  bool run_repeat_ = false;
  std::size_t run_repeat_count_ = 0;
  std::string command_;        // an ESC command being gathered
  std::size_t data_left_ = 0;  // graphics data bytes still to pass over
  // The bit image being taken, while data_left_ counts its bytes down.
  static int shorthand_index(char letter);  // K, L, Y, Z: 0-3
  void bit_image(unsigned char mode_number, std::size_t columns);
  void start_image(int dots_per_inch, int bytes_per_column, int pin_pitch,
                   bool nine_pin);
  void graphics_byte(unsigned char c);
  bool image_ = false;     // data_left_ is a bit image's, not other data
  int image_x_ = 0;        // 1/720 inch, where its next column goes
  int image_step_ = 0;     // 1/720 inch from one column to the next
  int image_bytes_ = 1;    // bytes a column
  int image_pitch_ = 15;   // 1/1080 inch between pins
  bool nine_pin_ = false;  // ESC ^: the second byte's top bit is pin 9
  std::uint64_t image_column_ = 0;
  int image_taken_ = 0;  // bytes of the column so far

  GlyphStyle style_;
  bool one_line_double_ = false;  // SO: until the end of the line
  bool italic_table_ = false;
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
  int line_spacing_ = kDefaultLineSpacing;
  int skip_lines_ = 0;  // ESC N
  int left_margin_ = 0, right_margin_ = kLineWidth;
  int extra_space_ = 0;             // ESC SP
  std::vector<int> tabs_;           // from the left margin
  std::vector<int> vertical_tabs_;  // 1/216 inch from the top of the form
  bool vertical_tabs_set_ = false;  // ESC B came since the last reset
  int form_length_ = kDefaultFormLength;
  std::size_t line_start_ = 0;  // first glyph of the unprinted line
  bool fed_ = false;            // the current form has moved or been printed on
};

// The character of the Epson Extended Graphics table (PC437) for byte `c`.
char32_t graphics_table(unsigned char c);

}  // namespace zep::preview

#endif  // ZEP_PREVIEW_ESCP_INTERPRETER_H_
