// The 24-pin ESC/P 2 printer: its units, its own commands, and how a
// stream tells it from the FX-850. Places are in its units: 1/720 inch
// across, 1/360 inch down, dots in 1/720 by 1/1080 inch.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "preview/escp_interpreter.h"

namespace zep::preview {
namespace {

std::string operator""_b(const char* bytes, std::size_t size) {
  return std::string(bytes, size);
}

std::vector<Form> on_lq(const std::string& bytes) {
  EscpInterpreter interpreter(PrinterChoice::lq);
  interpreter.feed(bytes);
  return interpreter.forms();
}

struct Landing {
  std::size_t form;
  int x, y;
};

std::optional<Landing> find(const std::vector<Form>& forms, char32_t ch) {
  for (std::size_t f = 0; f < forms.size(); ++f)
    for (const PlacedGlyph& g : forms[f].glyphs)
      if (g.ch == ch)
        return Landing{f, g.x, g.y};
  return std::nullopt;
}

// Every dot of a form's layer of pins `pitch` apart, as (x, row).
std::vector<std::pair<int, int>> dots(const Form& form, int pitch) {
  std::vector<std::pair<int, int>> found;
  for (const DotLayer& layer : form.dots)
    if (layer.pin_pitch() == pitch)
      for (int r = 0; r < layer.rows(); ++r)
        for (int x = 0; x < kDotColumns; ++x)
          if (layer.has(x, r))
            found.emplace_back(x, r);
  return found;
}

struct PlaceCase {
  const char* name;
  std::string bytes;  // then "B" is placed
  int x, y;
};

TEST(LqModel, KeepsItsOwnUnits) {
  const PlaceCase cases[] = {
      {"pica", "AB", 72, 0},
      {"elite", "\x1bMAB", 60, 0},
      {"condensed", "\x0f" "AB", 42, 0},
      {"condensed_elite", "\x1bM\x0f" "AB", 36, 0},
      {"default_line_is_a_sixth", "\nB", 0, 60},
      {"esc_3_in_180ths", "\x1b" "3\x1e\nB", 0, 60},
      {"esc_a_in_60ths", "\x1b" "A\x0a\nB", 0, 60},
      {"esc_plus_in_360ths", "\x1b+\x3c\nB", 0, 60},
      {"esc_0_an_eighth", "\x1b" "0\nB", 0, 45},
      {"esc_1_seven_60ths", "\x1b" "1\nB", 0, 42},
      {"esc_j_in_180ths", "\x1bJ\x0a" "B", 0, 20},
      {"fs_3_in_360ths", "\x1c" "3\x3c\nB", 0, 60},
      {"tab_every_8_pica_columns", "\tB", 8 * 72, 0},
      {"esc_dollar_in_60ths", "\x1b$\x0a\x00" "B"_b, 120, 0},
      {"esc_backslash_draft_120ths", "AA\x1b\\\xfe\xff" "B"_b, 144 - 12, 0},
      {"esc_backslash_lq_180ths", "\x1bx\x01" "AA\x1b\\\xfe\xff" "B"_b,
       144 - 8, 0},
      {"unit_360ths_across", "\x1b(U\x01\x00\x0a\x1b$\x0a\x00" "B"_b, 20, 0},
      {"unit_360ths_relative", "\x1b(U\x01\x00\x0a\x1b\\\x0a\x00" "B"_b, 20,
       0},
      {"intercharacter_space_lq", "\x1bx\x01\x1b \x02" "AB", 72 + 8, 0},
      {"margin_in_columns", "\x1bl\x05" "B", 5 * 72, 0},
      {"absolute_vertical", "\x1b(V\x02\x00\x68\x01" "B"_b, 0, 360},
      {"absolute_vertical_60ths",
       "\x1b(U\x01\x00\x3c\x1b(V\x02\x00\x06\x00" "B"_b, 0, 36},
      {"relative_vertical_down", "\x1b(v\x02\x00\x2d\x00" "B"_b, 0, 45},
      {"relative_vertical_up_a_little",
       "\n\n\x1b(v\x02\x00\xa6\xff" "B"_b, 0, 120 - 90},
      {"too_far_up_is_ignored", "\n\n\n\n\x1b(v\x02\x00\x40\xff" "B"_b, 0,
       240},
      {"top_margin", "\x1b(c\x04\x00\x5a\x00\x00\x0f" "B"_b, 0, 90},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Landing> at = find(on_lq(c.bytes), 'B');
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(at->x, c.x);
    EXPECT_EQ(at->y, c.y);
  }
}

TEST(LqModel, FormsAreInItsUnits) {
  const struct {
    const char* name;
    std::string bytes;
    int length;
    std::size_t forms;
  } cases[] = {
      {"eleven_inches", "A\n", 3960, 1},
      {"66_lines_fill_a_form", std::string(66, '\n') + "A", 3960, 2},
      {"page_length_in_units", "\x1b(C\x02\x00\x08\x07" "A"_b, 1800, 1},
      {"esc_c_in_inches", "\x1b" "C\x00\x06" "A"_b, 2160, 1},
      // Paper run back by ESC ( v, then a new length: the form that ends
      // keeps all that was printed on it.
      {"ran_back_then_form_length",
       "\x1b(v\x02\x00\x78\x00" "B\x1b(v\x02\x00\x9c\xff\x1b" "C\x01" "C"_b,
       120, 2},
      // A vertical tab stop past the form's end is none: VT goes to the
      // next form, not through forms to the stop.
      {"vertical_tab_past_the_form",
       "\x1b+\x01\x1b" "C\x0a\x1b" "3\x1e\x1b" "B\x02\x00" "A\x0b" "B"_b,
       10, 2},
      {"bottom_margin_ends_the_page",
       "\x1b(c\x04\x00\x00\x00\x68\x01" "A\n\n\n\n\n\n\nB"_b, 3960, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Form> forms = on_lq(c.bytes);
    ASSERT_EQ(forms.size(), c.forms);
    EXPECT_EQ(forms.front().length, c.length);
    EXPECT_EQ(forms.front().across, 720);
    EXPECT_EQ(forms.front().down, 360);
  }
}

struct ImageCase {
  const char* name;
  std::string bytes;
  int pitch;  // 1/1080 inch between pins
  std::vector<std::pair<int, int>> dots;
};

TEST(LqModel, DrawsItsBitImages) {
  const ImageCase cases[] = {
      // 8-dot graphics: pins 1/60 inch apart, 60 dots an inch.
      {"esc_k", "\x1bK\x02\x00\x81\x80"_b, 18, {{0, 0}, {12, 0}, {0, 126}}},
      // 24 pins 1/180 inch apart: the top and bottom pins, then the next
      // column at 180 dots an inch.
      {"180_dpi", "\x1b*\x27\x02\x00\x80\x00\x01\x00\x00\x01"_b, 6,
       {{0, 0}, {0, 138}, {4, 138}}},
      {"60_dpi", "\x1b*\x20\x02\x00\x80\x00\x00\x80\x00\x00"_b, 6,
       {{0, 0}, {12, 0}}},
      {"90_dpi", "\x1b*\x26\x02\x00\x80\x00\x00\x80\x00\x00"_b, 6,
       {{0, 0}, {8, 0}}},
      {"120_dpi", "\x1b*\x21\x02\x00\x80\x00\x00\x80\x00\x00"_b, 6,
       {{0, 0}, {6, 0}}},
      // At 360 a pin that fired cannot fire in the next column: the second
      // of three falls out, the third prints.
      {"360_dpi_no_adjacent",
       "\x1b*\x28\x03\x00\x80\x00\x00\x80\x00\x00\x80\x00\x00"_b, 6,
       {{0, 0}, {4, 0}}},
      {"180_dpi_adjacent_print", "\x1b*\x27\x02\x00\x80\x00\x00\x80\x00\x00"_b,
       6, {{0, 0}, {4, 0}}},
      // 48 pins 1/360 inch apart, six bytes a column.
      {"360_by_360_adjacent",
       "\x1b*\x49\x02\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x01"_b,
       3, {{0, 141}, {2, 141}}},
      {"360_by_360_no_adjacent",
       "\x1b*\x48\x02\x00\x80\x00\x00\x00\x00\x00\x80\x00\x00\x00\x00\x00"_b,
       3, {{0, 0}}},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Form> forms = on_lq(c.bytes);
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(dots(forms[0], c.pitch), c.dots);
  }
}

TEST(LqModel, DrawsRasterGraphics) {
  const ImageCase cases[] = {
      // One row of 10 dots at 180 dots an inch, raw: 0xC0 0x40.
      {"raw_180", "\x1b.\x00\x14\x14\x01\x0a\x00\xc0\x40"_b, 6,
       {{0, 0}, {4, 0}, {36, 0}}},
      // Raster graphics print every dot, adjacent ones at 360 too.
      {"raw_360_adjacent", "\x1b.\x00\x0a\x0a\x01\x03\x00\xe0"_b, 3,
       {{0, 0}, {2, 0}, {4, 0}}},
      // Run-length coded: two rows of 8; a repeated 0x81 twice, then a
      // literal 0x01 and 0x80 (rows one after another, 1/180 apart).
      {"run_length_rows", "\x1b.\x01\x14\x14\x02\x10\x00\xff\x81\x01\x01\x80"_b,
       6, {{0, 0}, {28, 0}, {32, 0}, {60, 0}, {28, 6}, {32, 6}}},
      // On a form 2/360 inch long the third row is past its end.
      {"rows_past_the_form",
       "\x1b(C\x02\x00\x02\x00\x1b.\x00\x0a\x0a\x03\x01\x00\x80\x80\x80"_b,
       3, {{0, 0}, {0, 3}}},
      // 24 rows 1/360 inch apart, the last one's first dot.
      {"24_rows_360",
       "\x1b.\x00\x0a\x0a\x18\x01\x00"_b + std::string(23, '\0') + "\x80",
       3, {{0, 69}}},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Form> forms = on_lq(c.bytes + "A");
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(dots(forms[0], c.pitch), c.dots);
    // The text after the image starts where the image ends.
    std::optional<Landing> at = find(forms, 'A');
    ASSERT_TRUE(at.has_value());
    EXPECT_GT(at->x, 0);
  }
  // The head moves on by the image's width: 10 dots at 180 an inch.
  EXPECT_EQ(find(on_lq("\x1b.\x00\x14\x14\x01\x0a\x00\x00\x00" "A"_b), 'A')
                ->x,
            40);
}

// A raster 120 rows of 1/360 inch tall, then a form 1/6 inch long made
// at the head's line: the rows go onto that form only as far as the
// tallest head reaches past its end, 48 pins of 1/360 inch, wherever on
// the paper the new form begins.
TEST(LqModel, AShorterFormKeepsNoRasterRowsPastWhatAHeadReaches) {
  const std::string raster =
      "\x1b.\x00\x0a\x0a\x78\x01\x00"_b + std::string(120, '\x80');
  const struct {
    const char* name;
    std::string bytes;
    std::size_t form;  // the one the raster is on
  } cases[] = {
      {"at_the_top_of_the_form", raster + "\x1b" "C\x01", 0},
      {"by_page_length_at_the_top",
       raster + "\x1b(C\x02\x00\x3c\x00"_b, 0},
      {"a_line_down", "\n" + raster + "\x1b" "C\x01", 1},
  };
  std::vector<std::pair<int, int>> kept;
  for (int row = 0; row < 60 * 3 + 48 * 3; row += 3)
    kept.emplace_back(0, row);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Form> forms = on_lq(c.bytes);
    ASSERT_EQ(forms.size(), c.form + 1);
    EXPECT_EQ(forms[c.form].length, 60);
    EXPECT_EQ(dots(forms[c.form], 3), kept);
  }
}

struct CharacterCase {
  const char* name;
  std::string bytes;
  char32_t ch;
};

TEST(LqModel, PrintsFromTheTablesAssigned) {
  const CharacterCase cases[] = {
      {"437_by_default", "\x9b", U'\u00a2'},
      {"850_to_table_1", "\x1b(t\x03\x00\x01\x03\x00\x9b"_b, U'\u00f8'},
      {"852", "\x1b(t\x03\x00\x01\x0a\x00\xa5"_b, U'\u0105'},
      {"858_euro", "\x1b(t\x03\x00\x01\x2c\x00\xd5"_b, U'\u20ac'},
      {"866_cyrillic", "\x1b(t\x03\x00\x01\x0e\x00\x80"_b, U'\u0410'},
      {"assigned_then_selected",
       "\x1b(t\x03\x00\x03\x0e\x00\x1bt\x03\x80"_b, U'\u0410'},
      {"assigned_elsewhere_leaves_this", "\x1b(t\x03\x00\x03\x0e\x00\x80"_b,
       U'\u00c7'},
      {"unknown_table_ignored", "\x1b(t\x03\x00\x01\x63\x00\x9b"_b,
       U'\u00a2'},
      {"italic_table_0", "\x1bt\x00\xc1"_b, U'A'},
      {"reset_brings_437_back", "\x1b(t\x03\x00\x01\x0e\x00\x1b@\x80"_b,
       U'\u00c7'},
      // ESC ( ^ prints its data as characters, control codes too.
      {"data_as_characters", "\x1b(^\x02\x00\x0c\x0d"_b, U'\u266a'},
  };
  for (const CharacterCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Form> forms = on_lq(c.bytes);
    ASSERT_EQ(forms.size(), 1u);
    ASSERT_FALSE(forms[0].glyphs.empty());
    EXPECT_EQ(forms[0].glyphs.back().ch, c.ch);
  }
}

TEST(LqModel, DrawsItsTypefacesInTheFacesItHas) {
  const struct {
    unsigned char face;
    bool sans;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, false},
               {4, false}, {5, true}, {6, true},  {11, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.face));
    std::vector<Form> forms = on_lq("\x1bx\x01\x1bk" +
                                    std::string(1, static_cast<char>(c.face)) +
                                    "A");
    ASSERT_EQ(forms[0].glyphs.size(), 1u);
    EXPECT_TRUE(forms[0].glyphs[0].style.nlq);
    EXPECT_EQ(forms[0].glyphs[0].style.sans_serif, c.sans);
  }
}

// ESC ( commands of every length are passed over whole, and a long one's
// data too.
TEST(LqModel, PassesOverCommandsItDoesNotDraw) {
  const std::string cases[] = {
      "\x1b(G\x01\x00\x01"_b,
      "\x1b(i\x01\x00\x01"_b,
      "\x1b(B\x50\x00"_b + std::string(80, '\x1b'),
      "\x1b(-\x03\x00\x01\x01\x01"_b,
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    std::vector<Form> forms = on_lq(bytes + "A");
    ASSERT_EQ(forms.size(), 1u);
    ASSERT_EQ(forms[0].glyphs.size(), 1u);
    EXPECT_EQ(forms[0].glyphs[0].ch, U'A');
    EXPECT_EQ(forms[0].glyphs[0].x, 0);
  }
}

std::string overprinted(std::size_t bytes) {
  std::string stream;
  while (stream.size() < bytes)
    stream += "A\r";
  return stream;
}

struct TellCase {
  const char* name;
  std::string bytes;
  Printer printer;
};

TEST(LqModel, AStreamTellsItsPrinter) {
  const TellCase cases[] = {
      {"text", "Hello\n\f", Printer::fx850},
      {"nine_pin_image", "\x1b*\x01\x01\x00\xff\n\f"_b, Printer::fx850},
      {"24_dot_image", "\x1b@\x1b*\x27\x01\x00\xff\xff\xff\n\f"_b,
       Printer::lq},
      {"48_dot_image", "\x1b*\x48\x01\x00" + std::string(6, '\xff'),
       Printer::lq},
      {"line_spacing_in_360ths", "\x1b+\x08\n", Printer::lq},
      {"parenthesis_command", "\x1b(U\x01\x00\x0a"_b, Printer::lq},
      {"raster", "\x1b.\x00\x14\x14\x01\x08\x00\xff"_b, Printer::lq},
      // A 24-pin command's bytes as data tell nothing.
      {"inside_an_image", "\x1bK\x03\x00\x1b+\x08\n"_b, Printer::fx850},
      // A form finished first: the FX-850's stream.
      {"after_the_first_form", "A\f\x1b+\x08"_b, Printer::fx850},
      {"after_lines_past_the_form", std::string(66, '\n') + "\x1b+\x08",
       Printer::fx850},
      // A reset part-way down the first form finishes none.
      {"after_a_reset_below_the_top", "A\n\x1b@\x1b+\x08"_b, Printer::lq},
      // Struck over and over on one line, past the bytes it may take.
      {"after_too_many_bytes", overprinted(EscpInterpreter::kMostBytesToTell) +
                                   "\x1b+\x08",
       Printer::fx850},
      {"just_before_too_many_bytes",
       overprinted(EscpInterpreter::kMostBytesToTell - 2) + "\x1b+\x08",
       Printer::lq},
  };
  for (const TellCase& c : cases) {
    SCOPED_TRACE(c.name);
    EscpInterpreter whole(PrinterChoice::told);
    whole.feed(c.bytes);
    EXPECT_EQ(whole.printer(), c.printer);
    // Cut anywhere, the same.
    for (std::size_t cut : {std::size_t{1}, c.bytes.size() / 2}) {
      EscpInterpreter pieces(PrinterChoice::told);
      pieces.feed(c.bytes.substr(0, cut));
      pieces.feed(c.bytes.substr(cut));
      EXPECT_EQ(pieces.printer(), c.printer);
      EXPECT_EQ(pieces.forms(), whole.forms());
    }
  }
}

// What came before the command that tells is drawn on the 24-pin printer
// too.
TEST(LqModel, TheBytesBeforeTheTellingAreDrawnAgain) {
  EscpInterpreter interpreter(PrinterChoice::told);
  interpreter.feed("\x1b" "3\x1e" "A\n");  // 30/180 on the LQ, 30/216 on the FX
  interpreter.feed("\x1b+\x3c" "B\f"_b);
  std::vector<Form> forms = interpreter.take_finished_forms();
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].down, 360);
  std::optional<Landing> b = find(forms, 'B');
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->y, 60);
}

}  // namespace
}  // namespace zep::preview
