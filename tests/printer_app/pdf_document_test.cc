/*
 * Takes a PDF page through the steps before printing: reading page sizes from pdfinfo's text,
 * choosing the resolution and crop to render at, and gathering the renderer's PGM picture from
 * pieces. A further check picks the line that stops a job out of the renderer's messages. Each
 * test builds its own input and shares no state with the others. In the tables an empty expected
 * result marks input that must be refused, and a reason is a part of the error message, not the
 * whole of it.
 */
#include "printer_app/pdf_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include <string>
#include <vector>

#include "printer_app/fx850_forms.h"
#include "printer_app/pgm_image.h"

namespace zep {
namespace {

// pdfinfo -box's lines for a page, as Poppler 22 writes them.
std::string page_lines(int number, const char* box, int turn) {
  char text[256];
  // The MediaBox is a sound Letter in every case and only the CropBox varies, so a bad crop box
  // must be refused rather than replaced by the media box.
  std::snprintf(text, sizeof text,
                "Page %4d size:  612 x 792 pts (letter)\nPage %4d rot:   %d\n"
                "Page %4d MediaBox:      0.00     0.00   612.00   792.00\n"
                "Page %4d CropBox:   %s\n",
                number, number, turn, number, number, box);
  return text;
}

struct InfoCase {
  const char* name;
  std::string text;
  std::vector<PdfPageSize> pages;  // empty: refused
  // Needed whenever pages is empty, since the refused branch searches the message for it; nullptr
  // is only for cases that parse.
  const char* reason;
};

TEST(PdfDocumentTest, PdfinfoGivesEachPagesShownSize) {
  // The second crop box does not start at zero: 630 - 18 by 828 - 36 is 612 by 792, which the turn
  // of 90 swaps to 792 by 612.
  const std::string two = "Pages:           2\nEncrypted:       no\n" +
                          page_lines(1, "0 0 612 792", 0) +
                          page_lines(2, "18 36 630 828", 90);
  const InfoCase cases[] = {
      // The crop box, turned: the second page shows landscape.
      {"turned_and_offset", two, {{612, 792}, {792, 612}}, nullptr},
      {"upside_down", "Pages: 1\n" + page_lines(1, "612 792 0 0", 180),
       {{612, 792}}, nullptr},
      {"no_count", page_lines(1, "0 0 612 792", 0), {}, "does not count"},
      {"no_pages", "Pages: 0\n", {}, "no page count"},
      {"a_page_left_out", "Pages: 2\n" + page_lines(1, "0 0 612 792", 0), {},
       "page 2 no box"},
      {"a_page_past_the_count", "Pages: 1\n" + page_lines(1, "0 0 1 1", 0) +
                                    page_lines(2, "0 0 1 1", 0),
       {}, "does not count"},
      {"a_box_of_words", "Pages: 1\n" + page_lines(1, "0 0 wide tall", 0), {},
       "no size"},
      {"a_box_of_infinity", "Pages: 1\n" + page_lines(1, "0 0 inf 1e999", 0),
       {}, "no size"},
      {"a_skewed_turn", "Pages: 1\n" + page_lines(1, "0 0 612 792", 45), {},
       "no box or turn"},
  };
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PdfPageSize> pages;
    const Status parsed = parse_pdf_info(c.text, &pages);
    if (c.pages.empty()) {
      ASSERT_FALSE(parsed.ok());
      EXPECT_NE(parsed.message().find(c.reason), std::string::npos)
          << parsed.message();
      continue;
    }
    ASSERT_TRUE(parsed.ok()) << parsed.message();
    // Stops the test on a wrong count, as the loop below indexes both vectors by the same i.
    ASSERT_EQ(pages.size(), c.pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
      EXPECT_DOUBLE_EQ(pages[i].width_pt, c.pages[i].width_pt);
      EXPECT_DOUBLE_EQ(pages[i].height_pt, c.pages[i].height_pt);
    }
  }
}

TEST(PdfDocumentTest, OnlyErrorsOfTheRendererStopAJob) {
  EXPECT_EQ(first_error("Syntax Warning: Invalid least number of objects\n"),
            "");
  // The warning before is passed over, the later error is not reported, and the line comes back
  // without its newline.
  EXPECT_EQ(first_error("Syntax Warning: a\nSyntax Error (210): Missing "
                        "'endstream'\nInternal Error: b\n"),
            "Syntax Error (210): Missing 'endstream'");
  EXPECT_EQ(first_error("Internal Error: xref num 7 not found"),
            "Internal Error: xref num 7 not found");
}

// Letter in hundredths of a millimetre: 21590 is 8.5 in, 27940 is 11 in, and each margin of 635 is
// a quarter inch.
Form letter_form() { return {21590, 27940, 635, 635, 635, 635}; }

struct PlanCase {
  const char* name;
  PdfPageSize size;
  Scaling scaling;
  BitImageMode mode;
  PdfPagePlan plan;  // x_res 0: refused
};

// The page's part on the printable area (8 by 10.5 in, a quarter inch
// in), rendered at the head's grid, lands where the area is.
TEST(PdfDocumentTest, APageIsRenderedOnlyWhereItPrints) {
  // At 240 by 216 dpi the area is 1920 by 2268 dots, starting 60 across and 54 down; at 60 by 72
  // it is 480 by 756, starting at 15 and 18. A smaller picture is centred: 120 dots wide lands at
  // 15 + (480 - 120) / 2 = 195. A larger one is cropped evenly: filling takes 2 in to 10.5 in,
  // 5.25 times, so 60 dpi becomes 315, the width 630, and (630 - 480) / 2 = 75 dots go from the
  // left.
  const BitImageMode high = bit_image_mode(240, 216);
  const BitImageMode draft = bit_image_mode(60, 72);
  const PlanCase cases[] = {
      // Letter on Letter at its size, cut to the area.
      {"letter", {612, 792}, Scaling::automatic, high,
       {240, 216, 60, 54, 1920, 2268, 60, 54}},
      // A4 is longer than Letter: fitted, by 10.5 / 11.69.
      {"a4", {595.276, 841.89}, Scaling::automatic, draft,
       {53.879, 64.655, 0, 0, 446, 756, 32, 18}},
      // A 2-in square, twice as large to fill the width (16 in down, cut).
      {"fill", {144, 144}, Scaling::fill, draft,
       {315, 378, 75, 0, 480, 756, 15, 18}},
      {"none", {144, 144}, Scaling::none, draft,
       {60, 72, 0, 0, 120, 144, 195, 324}},
      {"a_speck", {0.5, 100}, Scaling::fit, draft, {}},
      {"a_page_of_nan", {NAN, 100}, Scaling::fit, draft, {}},
      // 756 times, at 181440 by 163296 dpi, yet only the area rendered.
      {"a_speck_filled", {1, 1}, Scaling::fill, high,
       {181440, 163296, 300, 0, 1920, 2268, 60, 54}},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    PdfPagePlan plan;
    const Status planned = plan_pdf_page(c.size, c.scaling, letter_form(),
                                         testing::fx850_forms(), c.mode, &plan);
    if (c.plan.x_res == 0) {
      EXPECT_FALSE(planned.ok());
      continue;
    }
    ASSERT_TRUE(planned.ok()) << planned.message();
    // The resolutions are fractions, rounded in the table, so they get a tolerance; the dot counts
    // below must match exactly.
    EXPECT_NEAR(plan.x_res, c.plan.x_res, 0.01);
    EXPECT_NEAR(plan.y_res, c.plan.y_res, 0.01);
    EXPECT_EQ(plan.crop_x, c.plan.crop_x);
    EXPECT_EQ(plan.crop_y, c.plan.crop_y);
    EXPECT_EQ(plan.crop_width, c.plan.crop_width);
    EXPECT_EQ(plan.crop_height, c.plan.crop_height);
    EXPECT_EQ(plan.at_x, c.plan.at_x);
    EXPECT_EQ(plan.at_y, c.plan.at_y);
  }
}

// However the renderer's output is cut into pieces, the picture is the
// same.
TEST(PgmImageTest, PiecesOfAnySizeMakeThePicture) {
  std::string pgm = "P5\n3 2\n255\n";
  pgm.append("\x01\x02\x03\x04\x05\x06", 6);
  // Runs from single bytes to all 17 at once, so cuts fall inside the header's numbers as well as
  // among the pixels.
  for (std::size_t piece = 1; piece <= pgm.size(); ++piece) {
    SCOPED_TRACE(piece);
    PgmImage image(100);
    for (std::size_t at = 0; at < pgm.size(); at += piece) {
      ASSERT_TRUE(image.add(std::string_view(pgm).substr(at, piece)))
          << image.error();
      // True only once the piece holding the last pixel is in; substr shortens that piece when the
      // size does not divide evenly.
      EXPECT_EQ(image.whole(), at + piece >= pgm.size());
    }
    ASSERT_EQ(image.width(), 3);
    ASSERT_EQ(image.height(), 2);
    // The six pixels all differ, so the last one of the second row shows that rows are split by
    // the width.
    EXPECT_EQ(image.row(1)[2], 6);
  }
}

TEST(PgmImageTest, WhatIsNoPageOfOursIsRefused) {
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"colour", "P6\n1 1\n255\n\x01\x02\x03", "no gray picture"},
      {"sixteen_bits", "P5\n1 1\n65535\n\x01\x02", "other than 8-bit gray"},
      {"no_width", "P5\n0 1\n255\n", "damaged picture header"},
      {"a_width_past_int", "P5\n99999999999 1\n255\n", "damaged"},
      {"larger_than_the_page", "P5\n11 10\n255\n", "larger than the page"},
      {"bytes_past_its_end", std::string("P5\n1 1\n255\n\x01\x02", 13),
       "more than the page's pixels"},
      {"a_header_without_end", "P5" + std::string(80, ' '), "damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With a limit of 100, the 11 by 10 picture, 110 pixels, is refused from its header alone,
    // before any pixel arrives.
    PgmImage image(100);
    EXPECT_FALSE(image.add(c.bytes));
    EXPECT_NE(image.error().find(c.reason), std::string::npos) << image.error();
    // Holds even where the picture's only pixel did arrive and one byte too many followed it.
    EXPECT_FALSE(image.whole());
  }
}

}  // namespace
}  // namespace zep
