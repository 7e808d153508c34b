#include "preview/escp_interpreter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <tuple>

namespace zep::preview {
namespace {

// Byte strings that may hold NUL.
std::string operator""_b(const char* bytes, std::size_t size) {
  return std::string(bytes, size);
}

std::vector<Form> interpret(const std::string& bytes) {
  EscpInterpreter interpreter;
  interpreter.feed(bytes);
  return interpreter.forms();
}

// Where one glyph lands: form (from 0), x, y and the character.
struct Landing {
  std::size_t form;
  int x, y;
  char32_t ch;
};

// The landing of the first glyph `ch` found, form by form.
std::optional<Landing> find(const std::vector<Form>& forms, char32_t ch) {
  for (std::size_t f = 0; f < forms.size(); ++f)
    for (const PlacedGlyph& g : forms[f].glyphs)
      if (g.ch == ch)
        return Landing{f, g.x, g.y, ch};
  return std::nullopt;
}

std::string lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "L\n";
  return text;
}

const std::string kSetup("\x1bl\x05\x1bx\x00\x1bM", 8);  // zep's set-up

struct PlacementCase {
  const char* name;
  std::string bytes;
  Landing expected;  // of expected.ch
};

TEST(EscpInterpreter, PlacesGlyphs) {
  const PlacementCase cases[] = {
      {"first_character", "A", {0, 0, 0, 'A'}},
      {"pica_advance", "AB", {0, 24, 0, 'B'}},
      {"elite_advance", "\x1bMAB", {0, 20, 0, 'B'}},
      {"condensed_advance", "\x0f" "AB", {0, 14, 0, 'B'}},
      {"double_width_advance", "\x1bW\x01" "AB", {0, 48, 0, 'B'}},
      {"lf_returns_to_margin", "\x1bl\x05" "AA\nB", {0, 120, 36, 'B'}},
      {"cr_returns_without_feed", "AAA\rB", {0, 0, 0, 'B'}},
      {"margin_at_pica", "\x1bl\x05" "A", {0, 120, 0, 'A'}},
      {"margin_at_elite", "\x1bM\x1bl\x05" "A", {0, 100, 0, 'A'}},
      // zep's order: the margin, counted in pica, stays put at elite.
      {"margin_then_elite", kSetup + "AB", {0, 140, 0, 'B'}},
      {"tab_default", "\tX", {0, 192, 0, 'X'}},
      {"tab_after_margin", kSetup + "\tX", {0, 120 + 192, 0, 'X'}},
      {"second_tab_at_elite", kSetup + "ab\t\tX", {0, 120 + 384, 0, 'X'}},
      {"esc_d_stops_in_pitch", std::string("\x1b" "D\x05\x0a\x00\tX", 7),
       {0, 120, 0, 'X'}},
      {"esc_d_ends_at_smaller", "\x1b" "D\x0a\x05\tX", {0, 240, 0, 'X'}},
      {"backspace", "AB\bC", {0, 24, 0, 'C'}},
      {"esc_dollar_absolute", "\x1bl\x02\x1b$\x3c\x00X"_b, {0, 48 + 240, 0, 'X'}},
      {"spacing_n_216", "\x1b" "3\x12" "a\nb", {0, 0, 18, 'b'}},
      {"spacing_n_72", "\x1b" "A\x0c" "a\nb", {0, 0, 36, 'b'}},
      {"spacing_eighth", "\x1b" "0a\nb", {0, 0, 27, 'b'}},
      {"esc_j_feeds_in_place", "ab\x1bJ\x48" "c", {0, 48, 72, 'c'}},
      {"form_feed", "a\x0c" "b", {1, 0, 0, 'b'}},
      {"line_67_tops_form_2", lines(66) + "X", {1, 0, 0, 'X'}},
      {"line_66_ends_form_1", lines(65) + "X", {0, 0, 65 * 36, 'X'}},
      {"esc_c_lines", "\x1b" "C\x0c" + lines(12) + "X", {1, 0, 0, 'X'}},
      {"esc_c_inches", std::string("\x1b" "C\x00\x02", 4) + lines(12) + "X",
       {1, 0, 0, 'X'}},
      {"skip_perforation", "\x1bN\x06" + lines(60) + "X", {1, 0, 0, 'X'}},
      {"skip_cancelled", "\x1bN\x06\x1bO" + lines(60) + "X",
       {0, 0, 60 * 36, 'X'}},
      // Graphics data holding LF, ESC, FF and CR is passed over in step;
      // the head still moves by its width (4 columns at 60 dpi).
      {"graphics_data_skipped", "A\x1bK\x04\x00\x0a\x1b\x0c\x0d" "B"_b,
       {0, 24 + 16, 0, 'B'}},
      {"graphics_star_240", "A\x1b*\x03\x06\x00\x0a\x0a\x0a\x0a\x0a\x0a" "B"_b,
       {0, 24 + 6, 0, 'B'}},
      // 24- and 48-pin modes take 3 and 6 bytes a column: none of their
      // data (here SI, SO, LF, FF, ESC @) acts as a command.
      {"graphics_star_24_pin_three_bytes",
       "A\x1b*\x21\x02\x00\x0f\x0e\x0a\x0c\x1b\x40" "B"_b, {0, 28, 0, 'B'}},
      {"graphics_star_48_pin_six_bytes",
       "A\x1b*\x47\x01\x00\x0f\x0e\x0a\x0c\x1b\x40" "B"_b, {0, 25, 0, 'B'}},
      {"escp2_font_by_pitch_skipped", "A\x1bX\x00\x0a\x00" "B"_b, {0, 24, 0, 'B'}},
      {"escp2_motion_index_skipped", "A\x1b" "c\x0a\x00" "B"_b, {0, 24, 0, 'B'}},
      // Vertical tabs at lines of the spacing in force: 3 and 6 lines.
      {"vt_to_the_first_stop", "\x1b" "B\x03\x06\x00\x0b" "A"_b, {0, 0, 108, 'A'}},
      {"vt_to_the_next_stop", "\x1b" "B\x03\x06\x00\x0b\x0b" "A"_b, {0, 0, 216, 'A'}},
      {"vt_past_the_last_is_a_form_feed", "\x1b" "B\x01\x00\x0b\x0b" "A"_b,
       {1, 0, 0, 'A'}},
      {"vt_without_stops_is_a_line_feed", "X\x0b" "A"_b, {0, 0, 36, 'A'}},
      {"vt_with_stops_cleared_is_a_return", "XY\x1b" "B\x00\x0b" "A"_b,
       {0, 0, 0, 'A'}},
      // A line feed feeds one line whatever stops ESC B set.
      {"lf_ignores_the_stops", "\x1b" "B\x03\x06\x00\x0a" "A"_b, {0, 0, 36, 'A'}},
      // ESC SP adds 5/120 inch after each character; BS takes it back too.
      {"backspace_at_the_spacing", "\x1b \x05" "AB\x08" "C"_b, {0, 34, 0, 'C'}},
      {"graphics_nine_pin_two_bytes", "\x1b^\x00\x02\x00\x0a\x0a\x0a\x0a" "B"_b,
       {0, 8, 0, 'B'}},
      {"unknown_escape_dropped", "A\x1b\x7f" "B", {0, 24, 0, 'B'}},
      {"escp2_counted", "A\x1b(x\x03\x00\x0a\x0a\x0a" "B"_b, {0, 24, 0, 'B'}},
      {"pc437_box", "\xc4", {0, 0, 0, U'\u2500'}},
      {"pc437_accent", "\x82", {0, 0, 0, U'\u00e9'}},
      {"italic_table_control", "\x1bt\x00" "a\x8a" "b"_b, {0, 0, 36, 'b'}},
      {"nul_ignored", std::string("A\0B", 3), {0, 24, 0, 'B'}},
      {"esc_at_resets_margin", "\x1bl\x05\x1b@" "A", {0, 0, 0, 'A'}},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Landing> got = find(interpret(c.bytes), c.expected.ch);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->form, c.expected.form);
    EXPECT_EQ(got->x, c.expected.x);
    EXPECT_EQ(got->y, c.expected.y);
  }
}

TEST(EscpInterpreter, WrapsOnlyWhenTheNextCharacterPassesTheMargin) {
  // Exactly 96 elite columns fill the 8-inch line: the line feed after
  // them must not leave a blank line.
  std::vector<Form> full = interpret("\x1bM" + std::string(96, 'a') + "\nb");
  ASSERT_EQ(full.size(), 1u);
  EXPECT_EQ(full[0].glyphs[95].x, 95 * 20);
  EXPECT_EQ(full[0].glyphs[95].y, 0);
  EXPECT_EQ(find(full, 'b')->y, 36);

  // A 97th character goes to the start of the next line.
  std::vector<Form> over = interpret("\x1bM" + std::string(96, 'a') + "c");
  EXPECT_EQ(find(over, 'c')->x, 0);
  EXPECT_EQ(find(over, 'c')->y, 36);

  // With zep's margin, 90 elite columns are left.
  std::vector<Form> margin = interpret(kSetup + std::string(90, 'a') + "c");
  EXPECT_EQ(find(margin, 'c')->x, 120);
  EXPECT_EQ(find(margin, 'c')->y, 36);
}

TEST(EscpInterpreter, GraphicsStopTheHeadAtTheRightMargin) {
  // 30 columns of 60-dpi dots are 120 units: "A" then 20 inches of dots
  // leave the head at the margin, and the next character wraps.
  std::vector<Form> wide = interpret("A\x1bK\xe8\x03"_b +
                                     std::string(1000, '\0') + "B");
  EXPECT_EQ(find(wide, 'B')->x, 0);
  EXPECT_EQ(find(wide, 'B')->y, 36);

  // So many images that their widths once overflowed the head position.
  EscpInterpreter interpreter;
  const std::string dots(65535, '\0');
  for (int i = 0; i < 8200; ++i) {
    interpreter.feed("\x1bK\xff\xff"_b);
    interpreter.feed(dots);
  }
  interpreter.feed("C");
  std::vector<Form> forms = interpreter.forms();
  EXPECT_EQ(find(forms, 'C')->x, 0);
  EXPECT_EQ(find(forms, 'C')->y, 36);
}

TEST(EscpInterpreter, CommandsSplitAcrossFeedsAreTakenWhole) {
  EscpInterpreter interpreter;
  interpreter.feed("\x1b");
  interpreter.feed("l");
  interpreter.feed("\x05");
  interpreter.feed("\x1bK\x02");
  interpreter.feed(std::string("\x00\x0a", 2));
  interpreter.feed("\x0a" "A");
  std::optional<Landing> a = find(interpreter.forms(), 'A');
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->x, 120 + 8);
  EXPECT_EQ(a->y, 0);
}

struct FormCountCase {
  const char* name;
  std::string bytes;
  std::size_t forms;
};

TEST(EscpInterpreter, CountsTheFormsFedThrough) {
  const std::string reset("\x1bP\x1bl\x00\x1bx\x00", 8);
  const FormCountCase cases[] = {
      {"nothing", "", 0},
      {"text_without_form_feed", "a\n", 1},
      {"text_and_form_feed", "a\n\x0c", 1},
      {"blank_lines_only", "\n\n", 1},
      // 64 lines, the page's form feed, then the closing one: the second
      // form goes through blank, and the paper rests on a third.
      {"listing_of_64_lines", kSetup + lines(64) + "\x0c" + reset + "\x0c", 2},
      {"two_form_feeds", "\x0c\x0c", 2},
      {"66_lines_fill_one_form", lines(66), 1},
      {"67_lines_take_two", lines(67), 2},
  };
  for (const FormCountCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(interpret(c.bytes).size(), c.forms);
  }
}

TEST(EscpInterpreter, HandsOverFinishedFormsAndForgetsThem) {
  const std::string stream = "A\f\fB\x1b" "C\x02" "C\nD";  // ESC C: a new top
  const std::vector<Form> all = interpret(stream);
  EscpInterpreter interpreter;
  std::vector<Form> taken;
  for (char c : stream) {
    interpreter.feed(std::string(1, c));
    for (Form& form : interpreter.take_finished_forms())
      taken.push_back(std::move(form));
  }
  EXPECT_TRUE(interpreter.take_finished_forms().empty());
  for (Form& form : interpreter.forms())
    taken.push_back(std::move(form));
  EXPECT_EQ(taken, all);
  EXPECT_GE(all.size(), 3u);
}

TEST(EscpInterpreter, NationalSetsReplaceTheirTwelveCharacters) {
  struct Case {
    std::string bytes;
    std::u32string printed;
  } const cases[] = {
      {"Li[ @", U"Li[ @"},                                // USA
      {"\x1bR\x02" "Gr[\\e {|}~", U"Gr\u00c4\u00d6e \u00e4\u00f6\u00fc\u00df"},
      {"\x1bR\x01" "@ {}|", U"\u00e0 \u00e9\u00e8\u00f9"},
      {"\x1bR\x03" "#1", U"\u00a31"},
      {"\x1bR\x40" "~", U"\u2122"},                       // Legal
      {"\x1bR\x02" "\x1bR\x14" "[", U"\u00c4"},         // no set 20: kept
      {"\x1bR\x02" "\x1b@" "[", U"["},                    // ESC @: USA again
      {"\x1bt0" "\x1bR\x02" "\xdb", U"\u00c4"},         // the italic twin too
      // The graphics table's 0x80-0x9F: letters, or after ESC 7 the
      // control codes' high-bit twins (0x8A a line feed), until ESC 6.
      {"\x82\x8a", U"\u00e9\u00e8"},
      {"\x1b" "7\x82\x8a" "x\x1b" "6\x82", U"x\u00e9"},
      // ESC I 1: the idle control codes print as code page 437 draws
      // them; BEL and the working codes keep their work; ESC I 0 ends it.
      {"\x1bI\x01\x01\x07\x1a\x1e" "\x1bI\x00\x01" "x"_b,
       U"\u263a\u2192\u25b2x"},
      {"\x1b" "7\x1bI\x01\x81", U"\u00fc"},
      {"\x1bI\x01\x1b@\x03" "x", U"x"},
  };
  for (const Case& c : cases) {
    std::u32string printed;
    for (const Form& form : interpret(c.bytes))
      for (const PlacedGlyph& glyph : form.glyphs)
        printed += glyph.ch;
    EXPECT_EQ(printed, c.printed) << c.bytes;
  }
}

// One column of a bit image as the head fires it: across in 1/720 inch,
// the line's top in 1/216 inch, 1/1080 inch between pins, the pins that
// count and those fired (bit pins-1 the top pin).
struct DotColumn {
  int x, y, pin_pitch, pins;
  std::uint64_t fired;
};

// A dot: its pin spacing, across, and its top in 1/1080 inch.
using Dot = std::tuple<int, int, int>;

std::set<Dot> dots_of(const std::vector<DotColumn>& columns) {
  std::set<Dot> dots;
  for (const DotColumn& c : columns)
    for (int pin = 0; pin < c.pins; ++pin)
      if (c.fired >> (c.pins - 1 - pin) & 1)
        dots.insert({c.pin_pitch, c.x, c.y * 5 + pin * c.pin_pitch});
  return dots;
}

std::set<Dot> dots_of(const Form& form) {
  std::set<Dot> dots;
  for (const DotLayer& layer : form.dots)
    for (int row = 0; row < layer.rows(); ++row)
      for (int x = 0; x < kDotColumns; ++x)
        if (layer.has(x, row))
          dots.insert({layer.pin_pitch(), x, row});
  return dots;
}

struct DotCase {
  const char* name;
  std::string bytes;
  std::vector<DotColumn> dots;  // of the first form
};

TEST(EscpInterpreter, DrawsBitImagesAsDots) {
  const DotCase cases[] = {
      {"esc_k_60_dpi", "\x1bK\x02\x00\x80\x01"_b,
       {{0, 0, 15, 8, 0x80}, {12, 0, 15, 8, 0x01}}},
      {"empty_columns_kept_out", "\x1bK\x02\x00\x00\xff"_b,
       {{12, 0, 15, 8, 0xff}}},
      {"esc_l_120", "\x1bL\x02\x00\x01\x02"_b,
       {{0, 0, 15, 8, 0x01}, {6, 0, 15, 8, 0x02}}},
      {"esc_y_120", "\x1bY\x02\x00\x01\x02"_b,
       {{0, 0, 15, 8, 0x01}, {6, 0, 15, 8, 0x02}}},
      {"esc_z_240", "\x1bZ\x02\x00\x01\x02"_b,
       {{0, 0, 15, 8, 0x01}, {3, 0, 15, 8, 0x02}}},
      {"star_80", "\x1b*\x04\x02\x00\x01\x02"_b,
       {{0, 0, 15, 8, 0x01}, {9, 0, 15, 8, 0x02}}},
      {"star_72", "\x1b*\x05\x02\x00\x01\x02"_b,
       {{0, 0, 15, 8, 0x01}, {10, 0, 15, 8, 0x02}}},
      {"star_90", "\x1b*\x06\x02\x00\x01\x02"_b,
       {{0, 0, 15, 8, 0x01}, {8, 0, 15, 8, 0x02}}},
      {"star_144", "\x1b*\x07\x02\x00\x01\x02"_b,
       {{0, 0, 15, 8, 0x01}, {5, 0, 15, 8, 0x02}}},
      {"star_24_pin_180", "\x1b*\x27\x01\x00\x80\x00\x01"_b,
       {{0, 0, 6, 24, 0x800001}}},
      {"star_48_pin_180", "\x1b*\x47\x01\x00\x80\x00\x00\x00\x00\x01"_b,
       {{0, 0, 3, 48, 0x800000000001ull}}},
      // ESC ? makes ESC K stand for another density, bytes a column
      // and all; ESC @ gives it back.
      {"k_reassigned_to_240", "\x1b?K\x03\x1bK\x02\x00\x01\x02"_b,
       {{0, 0, 15, 8, 0x01}, {3, 0, 15, 8, 0x02}}},
      {"z_reassigned_to_24_pin", "\x1b?Z\x27\x1bZ\x01\x00\x80\x00\x01"_b,
       {{0, 0, 6, 24, 0x800001}}},
      {"reassignment_of_other_letter_ignored",
       "\x1b?A\x03\x1bK\x02\x00\x01\x02"_b,
       {{0, 0, 15, 8, 0x01}, {12, 0, 15, 8, 0x02}}},
      {"reset_restores_k", "\x1b?K\x03\x1b@\x1bK\x02\x00\x01\x02"_b,
       {{0, 0, 15, 8, 0x01}, {12, 0, 15, 8, 0x02}}},
      {"nine_pins", "\x1b^\x00\x01\x00\x81\x80"_b,
       {{0, 0, 15, 9, 0x103}}},
      {"after_text_and_a_line", "\nAB\x1bK\x01\x00\x10"_b,
       {{144, 36, 15, 8, 0x10}}},
      // Right margin at 2 pica columns, 1/5 inch: columns past it drop.
      {"past_the_margin", "\x1bQ\x02\x1bK\x14\x00"_b + std::string(20, '\xff'),
       {{0, 0, 15, 8, 0xff},   {12, 0, 15, 8, 0xff},  {24, 0, 15, 8, 0xff},
        {36, 0, 15, 8, 0xff},  {48, 0, 15, 8, 0xff},  {60, 0, 15, 8, 0xff},
        {72, 0, 15, 8, 0xff},  {84, 0, 15, 8, 0xff},  {96, 0, 15, 8, 0xff},
        {108, 0, 15, 8, 0xff}, {120, 0, 15, 8, 0xff}, {132, 0, 15, 8, 0xff}}},
  };
  for (const DotCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Form> forms = interpret(c.bytes);
    ASSERT_FALSE(forms.empty());
    EXPECT_EQ(dots_of(forms[0]), dots_of(c.dots));
    EXPECT_TRUE(forms[0].glyphs.size() <= 2) << "no data printed as text";
  }
}

// A reset makes the line the head is on the new top of form: the dots
// struck from there down go with it, those of a line above that reach
// below it too (1/12-inch lines, 8 pins of 1/72: the lowest two are at or
// past the next line's top).
TEST(EscpInterpreter, AResetTakesTheDotsBelowTheLineToTheNewForm) {
  const std::vector<Form> forms =
      interpret("\x1b" "3\x12\x1bK\x01\x00\xff\n\x1bK\x01\x00\x81\x1b@"_b);
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[0].length, 18);
  EXPECT_EQ(dots_of(forms[0]),
            dots_of({{0, 0, 15, 8, 0xfc}}));  // the top six pins
  std::set<Dot> carried = dots_of({{0, 0, 15, 8, 0x81}});  // the new line
  for (int pin = 6; pin < 8; ++pin)  // and the first line's lowest two
    carried.insert({15, 0, pin * 15 - 18 * 5});
  EXPECT_EQ(dots_of(forms[1]), carried);
}

std::u32string printed_text(const std::string& bytes) {
  std::u32string printed;
  for (const Form& form : interpret(bytes))
    for (const PlacedGlyph& glyph : form.glyphs)
      printed += glyph.ch;
  return printed;
}

// A command of `row` with parameters 'A', 'B', ... as its length rule
// takes them, and the data it then announces.
std::string sample_command(const CommandRow& row) {
  std::string command = "\x1b";
  command.push_back(static_cast<char>(row.code));
  for (char next = 'A'; row.length(command) == 0 ||
                        command.size() < row.length(command);)
    command.push_back(next++);
  if (row.data) {
    PrinterModel printer;
    Data data = row.data(printer, Arguments(command));
    if (!data.run_length)
      command.append(data.bytes, 'Z');
  }
  return command;
}

// Every command of the table that changes nothing on the page is passed
// over at its exact length, with its data: parameters that are letters
// would otherwise print.
TEST(EscpInterpreter, SkipsEveryCommandThatShowsNothingWhole) {
  int skipped = 0;
  for (const CommandRow& row : command_rows()) {
    if (row.kind != CommandRow::Kind::escape || row.action != nullptr)
      continue;
    ++skipped;
    const std::string command = sample_command(row);
    EXPECT_EQ(printed_text(command + "x"), U"x") << command;
  }
  EXPECT_GT(skipped, 0);
}

// Data that a command announces, however it is coded, is passed over too,
// and so is an ESC command of a letter the printer does not know.
TEST(EscpInterpreter, SkipsDataAndUnknownCommands) {
  const std::string cases[] = {
      // ESC/P 2 raster: 2 rows of 9 dots, raw (4 bytes), and run-length
      // coded: 3 literals, then 1 byte twice (makes 4; 5 coded bytes).
      "\x1b.\x00\x14\x14\x02\x09\x00" "ABCD"_b,
      "\x1b.\x01\x14\x14\x02\x09\x00" "\x02" "ABC" "\xff" "D"_b,
      "\x1b(A\x02\x00" "CD"_b,
      "\x1b&\x00" "AA"_b + std::string(12, 'Z'),
      "\x1b?KA",
      "\x1bq",
  };
  for (const std::string& command : cases)
    EXPECT_EQ(printed_text(command + "x"), U"x") << command;
}

TEST(EscpInterpreter, CarriesScriptsAndDoubleHeight) {
  using Script = GlyphStyle::Script;
  std::vector<Form> forms =
      interpret("\x1bS0a\x1bS1b\x1bTc\x1bw1d\x1bw0e\x1bS\x01" "f\n\x1b@g"_b);
  std::vector<PlacedGlyph>& g = forms[0].glyphs;
  ASSERT_EQ(g.size(), 6u);
  EXPECT_EQ(g[0].style.script, Script::super);
  EXPECT_EQ(g[1].style.script, Script::sub);
  EXPECT_EQ(g[2].style.script, Script::none);
  EXPECT_TRUE(g[3].style.double_height);
  EXPECT_FALSE(g[4].style.double_height);
  EXPECT_EQ(g[5].style.script, Script::sub);
  // ESC @ starts a form at its line, in plain style.
  EXPECT_EQ(forms.back().glyphs.back().style.script, Script::none);
  EXPECT_EQ(g[1].width, g[2].width) << "scripts keep the pitch";
}

TEST(EscpInterpreter, CarriesStyles) {
  std::vector<Form> forms = interpret(
      "\x1bx\x01\x1bk\x01" "a\x1bx\x00\x1b\x45" "b\x1b\x46\x1b-1c\x1b-0"
      "\x1b!\x40" "d\x0e" "e\ne"_b);
  std::vector<PlacedGlyph>& g = forms[0].glyphs;
  ASSERT_EQ(g.size(), 6u);
  EXPECT_TRUE(g[0].style.nlq);
  EXPECT_TRUE(g[0].style.sans_serif);
  EXPECT_FALSE(g[1].style.nlq);
  EXPECT_TRUE(g[1].style.emphasized);
  EXPECT_TRUE(g[2].style.underline);
  EXPECT_FALSE(g[2].style.emphasized);
  EXPECT_TRUE(g[3].style.italic);
  EXPECT_FALSE(g[3].style.underline);
  EXPECT_TRUE(g[4].style.double_width);  // SO, for the rest of the line
  EXPECT_EQ(g[4].width, 48);
  EXPECT_FALSE(g[5].style.double_width);
}

TEST(EscpInterpreter, CancelAndDeleteDropUnprintedText) {
  std::vector<Form> forms = interpret("keep\nabc\x18" "x\x7f" "yz");
  std::string text;
  for (const PlacedGlyph& g : forms[0].glyphs)
    text += static_cast<char>(g.ch);
  EXPECT_EQ(text, "keepyz");
  EXPECT_EQ(find(forms, 'y')->x, 0);
  EXPECT_EQ(find(forms, 'y')->y, 36);
}

// BS prints the buffer before it moves back: DEL can no longer take what
// stood before it, and a character struck again over a backspace is one
// mark, however often.
TEST(EscpInterpreter, BackspacePrintsTheBuffer) {
  const std::vector<Form> forms = interpret("ab\b\x7f" "c");
  std::string text;
  for (const PlacedGlyph& g : forms[0].glyphs)
    text += static_cast<char>(g.ch);
  EXPECT_EQ(text, "abc");
  std::string struck;
  for (int i = 0; i < 10000; ++i)
    struck += "A\b";
  EXPECT_EQ(interpret(struck)[0].glyphs.size(), 1u);
}

// A form with more different glyphs than any page prints is refused, not
// kept: 94 characters in 80 columns on 60 lines 1/216 inch apart.
TEST(EscpInterpreter, AFormOfTooManyGlyphsIsRefused) {
  std::string stream;
  for (int line = 0; line < 60; ++line) {
    for (char c = '!'; c <= '~'; ++c)
      stream += "\x1b$\x00\x00"_b + std::string(80, c) + "\r";
    stream += "\x1bJ\x01";
  }
  EscpInterpreter interpreter;
  interpreter.feed(stream);
  EXPECT_TRUE(interpreter.overfull());
  EscpInterpreter fewer;
  fewer.feed(stream.substr(0, stream.size() / 2));
  EXPECT_FALSE(fewer.overfull());
}

}  // namespace
}  // namespace zep::preview
