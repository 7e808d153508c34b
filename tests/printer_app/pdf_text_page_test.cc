#include "printer_app/pdf_text_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace zep {
namespace {

std::string word(double x, double y, double w, double h, const char* text) {
  char line[512];
  std::snprintf(line, sizeof line,
                "<word xMin=\"%f\" yMin=\"%f\" xMax=\"%f\" yMax=\"%f\">%s"
                "</word>\n",
                x, y, x + w, y + h, text);
  return line;
}
std::string page(const std::string& words) {
  return "<doc>\n<page width=\"612.000000\" height=\"792.000000\">\n" + words +
         "</page>\n</doc>\n";
}

struct ParseCase {
  const char* name;
  std::string text;
  bool ok;
  std::size_t words;
  std::string first;  // the first word's UTF-8
};

TEST(PdfTextPageTest, BboxOutputIsReadOrRefused) {
  const ParseCase cases[] = {
      {"words",
       page(word(18, 39, 36, 8.9, "Hello") + word(61, 39, 43, 8.9, "w")), true,
       2, "Hello"},
      {"entities",
       page(word(18, 39, 36, 8.9, "&lt;a&amp;b&gt;&quot;&apos;&#233;&#x2500;")),
       true, 1, "<a&b>\"'\xc3\xa9\xe2\x94\x80"},
      {"no_pages", "<html></html>", true, 0, ""},
      {"word_on_no_page", word(1, 1, 1, 1, "a"), false, 0, ""},
      {"no_box", page("<word xMin=\"1\" yMin=\"1\">a</word>"), false, 0, ""},
      {"box_not_a_number",
       page("<word xMin=\"1e\" yMin=\"1\" xMax=\"2\" yMax=\"2\">a</word>"),
       false, 0, ""},
      {"box_inside_out", page(word(50, 10, -5, 8, "a")), false, 0, ""},
      {"infinite",
       page("<word xMin=\"inf\" yMin=\"1\" xMax=\"2\" yMax=\"2\">a"
            "</word>"),
       false, 0, ""},
      {"no_end", page("<word xMin=\"1\" yMin=\"1\" xMax=\"2\" yMax=\"2\">a"),
       false, 0, ""},
      {"stray_amp", page(word(1, 1, 1, 1, "a&b")), false, 0, ""},
      {"nul_character", page(word(1, 1, 1, 1, "&#0;")), false, 0, ""},
      {"page_without_size", "<page width=\"0\" height=\"792\">", false, 0, ""},
      {"cut_in_a_tag", "<page width=\"612\"", false, 0, ""},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PdfTextPage> pages;
    const Status parsed = parse_bbox_words(c.text, &pages);
    EXPECT_EQ(parsed.ok(), c.ok) << parsed.message();
    if (!c.ok || c.words == 0)
      continue;
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].words.size(), c.words);
    EXPECT_EQ(pages[0].words[0].text, c.first);
  }
}

TEST(PdfTextPageTest, TooManyWordsArePastReading) {
  std::string words;
  for (std::size_t i = 0; i <= kMostWords; ++i)
    words += "<word xMin=\"1\" yMin=\"1\" xMax=\"2\" yMax=\"2\">a</word>";
  std::vector<PdfTextPage> pages;
  EXPECT_FALSE(parse_bbox_words(page(words), &pages).ok());
}

constexpr char kFontsHeader[] =
    "name                                 type              encoding         "
    "emb sub uni object ID\n"
    "------------------------------------ ----------------- ---------------- "
    "--- --- --- ---------\n";

struct FontsCase {
  const char* name;
  std::string rows;
  bool read_as_drawn;
  bool lacks_unicode_maps = false;  // that zep-pdf-unicode can give
};

TEST(PdfTextPageTest, OnlyFontsThatSayTheirLettersAreRead) {
  const FontsCase cases[] = {
      {"standard_courier",
       "Courier-Bold                         Type 1            Standard        "
       " "
       "no  no  no       6  0\n"
       "Courier                              Type 1            Standard        "
       " "
       "no  no  no       7  0\n",
       true},
      {"embedded_with_map",
       "BAAAAA+DejaVuSansMono                TrueType          WinAnsi         "
       " "
       "yes yes yes      5  0\n",
       true},
      // texttopdf's UTF-8 font: its codes are glyph numbers.
      {"embedded_without_map",
       "JFRUK                                CID TrueType      Identity-H      "
       " "
       "yes no  no      11  0\n",
       false, true},
      // Among others that say their letters.
      {"one_of_several_without_map",
       "BAAAAA+DejaVuSansMono                TrueType          WinAnsi         "
       " "
       "yes yes yes      5  0\n"
       "JFRUK                                CID TrueType      Identity-H      "
       " "
       "yes no  no      11  0\n",
       false, true},
      // Not embedded, or mapped already: nothing to read a map from, or
      // nothing to add.
      {"cid_not_embedded",
       "JFRUK                                CID TrueType      Identity-H      "
       " "
       "no  no  no      11  0\n",
       false},
      {"cid_with_map",
       "JFRUK                                CID TrueType      Identity-H      "
       " "
       "yes no  yes     11  0\n",
       true},
      {"type3_with_map",
       "[none]                               Type 3            Custom          "
       " "
       "yes no  yes      9  0\n",
       false},
      {"custom_unembedded",
       "Courier                              Type 1            Custom          "
       " "
       "no  no  no       7  0\n",
       false},
      {"no_fonts", "", true},
  };
  for (const FontsCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fonts_read_as_drawn(kFontsHeader + c.rows), c.read_as_drawn);
    EXPECT_EQ(fonts_lack_unicode_maps(kFontsHeader + c.rows),
              c.lacks_unicode_maps);
  }
  EXPECT_FALSE(fonts_read_as_drawn("Syntax Error: cannot open\n"));
  EXPECT_FALSE(fonts_lack_unicode_maps("Syntax Error: cannot open\n"));
}

// A white page at 36 dpi, inked where `words` are (a box's middle) and in
// `extra` boxes of points.
PageInk ink_of(const PdfTextPage& text,
               const std::vector<std::vector<double>>& extra = {}) {
  PageInk ink;
  ink.dpi = 36;
  ink.width = 306;
  ink.height = 396;
  ink.pixels.assign(static_cast<std::size_t>(ink.width) * ink.height, '\xff');
  const auto fill = [&](double x0, double y0, double x1, double y1,
                        unsigned char level) {
    // What lies off the page draws nothing.
    const int top = std::max(0, static_cast<int>(y0 / 2));
    const int left = std::max(0, static_cast<int>(x0 / 2));
    const int bottom = std::min(ink.height, static_cast<int>(y1 / 2));
    const int right = std::min(ink.width, static_cast<int>(x1 / 2));
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        ink.pixels[static_cast<std::size_t>(y) * ink.width + x] =
            static_cast<char>(level);
  };
  for (const PdfWord& w : text.words)
    fill(w.x_min + 1, w.y_min + 2, w.x_max - 1, w.y_max - 2, 100);
  for (const std::vector<double>& box : extra)
    fill(box[0], box[1], box[2], box[3], 0);
  return ink;
}

PdfTextPage courier_page(double advance, std::vector<PdfWord> words) {
  PdfTextPage text{612, 792, {}};
  for (PdfWord& w : words) {
    std::size_t letters = 0;
    for (char b : w.text)
      letters += (static_cast<unsigned char>(b) & 0xC0) != 0x80;
    // A word's own box when it has one.
    if (w.x_max == 0)
      w.x_max = w.x_min + advance * static_cast<double>(letters);
    w.y_max = w.y_min + 8.9;
    text.words.push_back(w);
  }
  return text;
}

struct DecisionCase {
  const char* name;
  PdfTextPage text;
  std::vector<std::vector<double>> extra_ink;
  bool as_text;
  int pitch;
  bool strips = false;  // its other ink printed as bit images
};

TEST(PdfTextPageTest, APageIsTextOnlyWhenThePrinterCanShowAllOfIt) {
  const DecisionCase cases[] = {
      {"courier_10",
       courier_page(7.2, {{18, 39, 0, 0, "Hello"}, {61.2, 39, 0, 0, "world"}}),
       {},
       true,
       10},
      {"courier_12", courier_page(6, {{18, 39, 0, 0, "Hello"}}), {}, true, 12},
      {"courier_17",
       courier_page(72.0 / 17, {{18, 39, 0, 0, "Hello"}}),
       {},
       true,
       17},
      {"courier_20",
       courier_page(3.6, {{18, 39, 0, 0, "Hello"}}),
       {},
       true,
       20},
      {"blank_page", PdfTextPage{612, 792, {}}, {}, true, 10},
      {"accents_and_boxes",
       courier_page(7.2, {{18, 39, 0, 0, "caf\xc3\xa9\xe2\x94\x82"}}),
       {},
       true,
       10},
      // 15 cpi: the FX-850 has no such pitch.
      {"courier_15",
       courier_page(4.8, {{18, 39, 0, 0, "Hello"}}),
       {},
       false,
       0},
      {"letter_not_in_437",
       courier_page(7.2, {{18, 39, 0, 0,
                           "\xe2\x82\xac"
                           "5"}}),
       {},
       false,
       0},
      {"uneven_word",
       courier_page(7.2,
                    {{18, 39, 0, 0, "Hello"}, {61.2, 39, 121.2, 0, "illicit"}}),
       {},
       false,
       0},
      // 8 % of the page.
      {"a_picture",
       courier_page(7.2, {{18, 39, 0, 0, "Hello"}}),
       {{100, 200, 300, 400}},
       false,
       0},
      {"a_rule",
       courier_page(7.2, {{18, 39, 0, 0, "Hello"}}),
       {{18, 60, 500, 62}},
       true,
       10,
       true},
      {"a_logo",
       courier_page(7.2, {{18, 39, 0, 0, "Hello"}}),
       {{400, 30, 472, 102}},
       true,
       10,
       true},
      {"a_speck",
       courier_page(7.2, {{18, 39, 0, 0, "Hello"}}),
       {{300, 300, 302, 302}},
       true,
       10,
       false},
      {"past_the_line",
       courier_page(7.2, {{2, 39, 0, 0, "Hello"}}),
       {},
       false,
       0},
      {"past_the_form",
       courier_page(7.2, {{18, 786, 0, 0, "Hello"}}),
       {},
       false,
       0},
  };
  for (const DecisionCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextLayout layout;
    const Status laid =
        lay_out_text_page(c.text, ink_of(c.text, c.extra_ink), {}, &layout);
    EXPECT_EQ(laid.ok(), c.as_text) << laid.message();
    if (c.as_text) {
      EXPECT_EQ(layout.pitch, c.pitch);
      EXPECT_EQ(layout.strips, c.strips);
    }
  }
  PdfTextPage tall = courier_page(7.2, {{18, 39, 0, 0, "Hello"}});
  // Taller than the printer's letters, short of twice as tall.
  tall.words[0].y_max = tall.words[0].y_min + 16.5;
  TextLayout layout;
  EXPECT_FALSE(lay_out_text_page(tall, ink_of(tall), {}, &layout).ok());
  PageInk missing;
  EXPECT_FALSE(lay_out_text_page(tall, missing, {}, &layout).ok());
}

// Lines are fed to where the page has them, words placed in 1/60 in
// with the spaces between them kept, and the printer's 17.14 cpi put right
// where it drifts from the page's 17.
TEST(PdfTextPageTest, TheLayoutPutsEachLetterWhereThePageHasIt) {
  // Baseline 46 pt: the head's top 39 pt down, 117/216 in.
  const PdfTextPage ten = courier_page(7.2, {{18, 39, 0, 0, "Qty"},
                                             {46.8, 39, 0, 0, "Item"},
                                             {18, 51, 0, 0, "2"},
                                             {162, 51, 0, 0, "far"}});
  TextLayout layout;
  ASSERT_TRUE(lay_out_text_page(ten, ink_of(ten), {}, &layout).ok());
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_EQ(layout.lines[0].feed, 117);
  EXPECT_EQ(layout.lines[1].feed, 153);
  ASSERT_EQ(layout.lines[0].runs.size(), 1u);
  EXPECT_EQ(layout.lines[0].runs[0].column, 0);
  EXPECT_EQ(layout.lines[0].runs[0].bytes, "Qty Item");
  // 20 letters apart: past what spaces fill, so placed again.
  ASSERT_EQ(layout.lines[1].runs.size(), 2u);
  EXPECT_EQ(layout.lines[1].runs[1].column, 120);

  const PdfTextPage seventeen =
      courier_page(72.0 / 17, {{18, 39, 0, 0, std::string(100, 'x')}});
  ASSERT_TRUE(
      lay_out_text_page(seventeen, ink_of(seventeen), {}, &layout).ok());
  ASSERT_GT(layout.lines[0].runs.size(), 1u);
  // Every letter prints within half of 1/60 in of where the page has it.
  std::size_t letter = 0;
  for (const TextLine::Run& run : layout.lines[0].runs)
    for (std::size_t i = 0; i < run.bytes.size(); ++i, ++letter)
      EXPECT_NEAR(run.column / 60.0 + static_cast<double>(i) * 7 / 120,
                  static_cast<double>(letter) / 17, 1.0 / 120 + 1e-9)
          << letter;
  EXPECT_EQ(letter, 100u);

  int used = 0;
  const std::string bytes = text_page_escp(layout, false, &used);
  EXPECT_TRUE(
      bytes.starts_with(std::string("\x1bt\x01\x1b"
                                    "6\x1bx\x00\x1bP\x0f",
                                    10)));
  EXPECT_NE(bytes.find("\x1bJ\x75\x1b$"), std::string::npos);
  EXPECT_EQ(used, 117);
}

// The text lines go among the bands where the paper passes their tops,
// whatever the bands' bytes hold and however they are cut.
TEST(PdfTextPageTest, LinesGoAmongTheBandsWhereThePaperPassesThem) {
  using namespace std::string_literals;
  TextLayout layout;
  layout.lines = {{10, {{0, "A"}}}, {30, {{6, "B"}}}, {100, {{0, "C"}}}};
  // A band at the top whose data holds ESC J's bytes, a feed of 24, a
  // band, a feed of 48.
  const std::string first = "\x1b$\x00\x00\x1b*\x01\x03\x00\x1bJ\x05\r"s;
  const std::string second = "\x1b*\x01\x01\x00\xff\r"s;
  const std::string bands = first + "\x1bJ\x18" + second + "\x1bJ\x30";
  for (std::size_t cut = 0; cut <= bands.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    TextAmongBands text(layout, false);
    std::string out = text.pass(bands.substr(0, cut));
    out += text.pass(bands.substr(cut));
    int used = 0;
    out += text.rest(72, &used);
    EXPECT_EQ(used, 100);
    // The first band whole; A 10/216 in down, before the feed's rest; B
    // likewise in the second feed; C below the last band.
    EXPECT_EQ(out,
              "\x1bt\x01\x1b"
              "6\x1bx\x00\x1bP\x12"s +
                  first +
                  "\x1bJ\x0a\x1b$\x00\x00"
                  "A\r\x1bJ\x0e"s +
                  second +
                  "\x1bJ\x06\x1b$\x06\x00"
                  "B\r\x1bJ\x2a"s +
                  "\x1bJ\x1c\x1b$\x00\x00"
                  "C\r"s);
  }
}

std::string font_runs(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<pdf2xml producer=\"poppler\">\n"
         "<page number=\"1\" position=\"absolute\" top=\"0\" left=\"0\" "
         "height=\"2376\" width=\"1836\">\n"
         "<fontspec id=\"0\" size=\"36\" family=\"AAAAAA+Mono-Regular\" "
         "color=\"#000000\"/>\n"
         "<fontspec id=\"1\" size=\"36\" family=\"BBBBBB+Mono-Heavy\" "
         "color=\"#000000\"/>\n" +
         body + "</page>\n</pdf2xml>\n";
}

struct BoldCase {
  const char* name;
  std::string xml;
  bool read;
  std::vector<bool> bold;  // of the words Qty at (18, 39), Item at (54, 39)
};

// Words are bold when pdftohtml marks their run so or its font's name
// says it, plain where no run or a plain one holds them too; output that
// is not pdftohtml's tells nothing.
TEST(PdfTextPageTest, BoldWordsAreToldByTheirRunsFont) {
  // pdftohtml at zoom 3: Qty 54..117 across, Item 162..246; both 117..144
  // down.
  const BoldCase cases[] = {
      {"marked",
       font_runs("<text top=\"117\" left=\"54\" width=\"63\" height=\"27\" "
                 "font=\"0\"><b>Qty</b></text>\n"
                 "<text top=\"117\" left=\"162\" width=\"84\" height=\"27\" "
                 "font=\"0\">Item</text>\n"),
       true,
       {true, false}},
      {"named_heavy",
       font_runs("<text top=\"117\" left=\"54\" width=\"192\" height=\"27\" "
                 "font=\"1\">Qty  Item</text>\n"),
       true,
       {true, true}},
      {"in_no_run",
       font_runs("<text top=\"300\" left=\"54\" width=\"192\" height=\"27\" "
                 "font=\"1\">elsewhere</text>\n"),
       true,
       {false, false}},
      // Drawn twice, bold over plain: not told.
      {"bold_over_plain",
       font_runs("<text top=\"117\" left=\"54\" width=\"63\" height=\"27\" "
                 "font=\"1\">Qty</text>\n"
                 "<text top=\"117\" left=\"54\" width=\"63\" height=\"27\" "
                 "font=\"0\">Qty</text>\n"),
       true,
       {false, false}},
      {"unknown_font",
       font_runs("<text top=\"117\" left=\"54\" width=\"63\" height=\"27\" "
                 "font=\"7\">Qty</text>\n"),
       true,
       {false, false}},
      {"no_page", "<pdf2xml></pdf2xml>", false, {false, false}},
      {"other_shape",
       "<page width=\"1836\" height=\"1836\">\n</page>",
       false,
       {false, false}},
      {"run_without_box",
       font_runs("<text top=\"117\" font=\"1\">Qty</text>\n"),
       false,
       {false, false}},
      {"run_without_end",
       font_runs("<text top=\"117\" left=\"54\" width=\"63\" height=\"27\" "
                 "font=\"1\">Qty"),
       false,
       {false, false}},
      {"cut_in_a_tag", "<page width=\"1836\"", false, {false, false}},
  };
  for (const BoldCase& c : cases) {
    SCOPED_TRACE(c.name);
    PdfTextPage text{612, 792, {}};
    text.words = {{18, 39, 39.6, 48, "Qty"}, {54, 39, 82.8, 48, "Item"}};
    std::vector<PdfFontRun> runs;
    const Status read = parse_font_runs(c.xml, text, &runs);
    EXPECT_EQ(read.ok(), c.read) << read.message();
    mark_bold_words(runs, &text);
    EXPECT_EQ(text.words[0].bold, c.bold[0]);
    EXPECT_EQ(text.words[1].bold, c.bold[1]);
  }
  std::string many;
  for (std::size_t i = 0; i <= kMostFontRuns; ++i)
    many +=
        "<text top=\"1\" left=\"1\" width=\"1\" height=\"1\" font=\"0\">a"
        "</text>";
  std::vector<PdfFontRun> runs;
  EXPECT_FALSE(parse_font_runs(font_runs(many), {612, 792, {}}, &runs).ok());
}

// What the printer prints of a styled word, and whether the page prints
// as text at all.
struct StyleCase {
  const char* name;
  double advance;  // the page's pitch, in points a letter
  PdfWord word;    // a box of no height is 8.9 pt tall
  bool as_text;
  TextLine::Run run;  // the word's run: its style and letters
};

TEST(PdfTextPageTest, StyledWordsPrintInThePrintersModes) {
  const StyleCase cases[] = {
      {"bold", 7.2, {46.8, 39, 0, 0, "Total", true}, true, {24, "Total", true}},
      {"bold_elite",
       6,
       {42, 39, 0, 0, "Total", true},
       true,
       {20, "Total", true}},
      // Condensed's emphasized would print wider: plain.
      {"bold_condensed",
       72.0 / 17,
       {18, 39, 0, 0, "Total", true},
       true,
       {0, "Total"}},
      // 5 cpi on a 10 cpi page, 24 pt tall.
      {"title",
       7.2,
       {46.8, 60, 147.6, 84, "INVOICE"},
       true,
       {24, "INVOICE", false, true, true}},
      {"bold_title",
       7.2,
       {46.8, 60, 147.6, 84, "INVOICE", true},
       true,
       {24, "INVOICE", true, true, true}},
      // 6 cpi on a 12 cpi page, its letters the printer's height.
      {"wide_elite",
       6,
       {42, 39, 102, 0, "WIDE!"},
       true,
       {20, "WIDE!", false, true}},
      {"wide_letter",
       7.2,
       {46.8, 60, 61.2, 84, "A"},
       true,
       {24, "A", false, true, true}},
      // Twice as tall, the pitch's width.
      {"tall",
       7.2,
       {46.8, 60, 0, 84, "Tall"},
       true,
       {24, "Tall", false, false, true}},
      // Three times the pitch, or tall past double height, or between
      // the two heights.
      {"triple_width",
       7.2,
       {46.8, 60, 46.8 + 5 * 21.6, 84, "Large"},
       false,
       {}},
      {"too_tall", 7.2, {46.8, 60, 0, 96, "Large"}, false, {}},
      {"between_heights", 7.2, {46.8, 60, 0, 76.5, "Large"}, false, {}},
      // A double-height word's letters would reach above the form.
      {"tall_at_the_top", 7.2, {46.8, -8, 0, 16, "Top"}, false, {}},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.name);
    PdfWord word = c.word;
    const bool boxed_height = word.y_max != 0;
    PdfTextPage text = courier_page(c.advance, {word});
    // A word among the page's others sets no pitch of its own.
    for (double y : {300, 320})
      text.words.push_back({18, y, 18 + 4 * c.advance, y + 8.9, "Page"});
    if (boxed_height)
      text.words[0].y_max = c.word.y_max;
    TextLayout layout;
    const Status laid = lay_out_text_page(text, ink_of(text), {}, &layout);
    EXPECT_EQ(laid.ok(), c.as_text) << laid.message();
    if (!laid.ok())
      continue;
    ASSERT_EQ(layout.lines.size(), 3u);
    ASSERT_EQ(layout.lines[0].runs.size(), 1u);
    const TextLine::Run& run = layout.lines[0].runs[0];
    EXPECT_EQ(run.column, c.run.column);
    EXPECT_EQ(run.bytes, c.run.bytes);
    EXPECT_EQ(run.bold, c.run.bold);
    EXPECT_EQ(run.wide, c.run.wide);
    EXPECT_EQ(run.tall, c.run.tall);
    EXPECT_FALSE(layout.lines[1].runs[0].bold || layout.lines[1].runs[0].wide);
  }
}

// A style change starts a run of its own; each mode is set before its
// run's letters and ended after them.
TEST(PdfTextPageTest, EachRunSetsAndEndsItsModes) {
  using namespace std::string_literals;
  PdfTextPage text = courier_page(7.2, {{18, 39, 0, 0, "Net"},
                                        {46.8, 39, 0, 0, "Total", true},
                                        {90, 39, 0, 0, "due"}});
  TextLayout layout;
  ASSERT_TRUE(lay_out_text_page(text, ink_of(text), {}, &layout).ok());
  ASSERT_EQ(layout.lines.size(), 1u);
  ASSERT_EQ(layout.lines[0].runs.size(), 3u);
  layout.lines[0].runs[2].wide = layout.lines[0].runs[2].tall = true;
  int used = 0;
  const std::string bytes = text_page_escp(layout, false, &used);
  EXPECT_NE(bytes.find("\x1b$\x00\x00Net\x1b$\x18\x00\x1b"
                       "ETotal\x1b"
                       "F\x1b$\x3c\x00\x1bW\x01\x1bw\x01"
                       "due\x1bw\x00\x1bW\x00\r"s),
            std::string::npos);
}

}  // namespace
}  // namespace zep
