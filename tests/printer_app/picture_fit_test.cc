/*
 * Checks how a print job's form, margins, resolution and picture size are turned into a page the
 * printer can take. Most tests walk a table of named cases, and each name goes into the failure
 * trace. Job media that cannot be used is replaced and the change reported, while pictures and
 * rasters that cannot be printed are refused with a reason. The last two tests feed rows to a
 * BitImagePage and look at the bytes it sends, since it keeps the bounds itself, whatever page it
 * is given.
 */
#include "printer_app/picture_fit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "printer_app/bit_image.h"
#include "printer_app/fx850_forms.h"

namespace zep {
namespace {

// Sizes are in hundredths of a millimetre: 21590 by 27940 is 8.5 by 11 in, and the default 635 is
// a margin of a quarter inch.
Form letter(int left = 635, int right = 635, int top = 635, int bottom = 635) {
  return {21590, 27940, left, right, top, bottom};
}

// Margins count as well as the size, so a case fails if a bad margin is left as the client asked.
bool same(const Form& a, const Form& b) {
  return a.width == b.width && a.length == b.length && a.left == b.left &&
         a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}

// A client's form, margins and resolution, and what the job prints with.
struct MediaCase {
  const char* name;
  Form asked;
  Resolution resolution;
  // Matters when the resolution asked is not offered, as it then chooses the one used: 60x72 for
  // draft, 120x72 for normal, 240x216 for high.
  PrintQuality quality;
  Form taken;
  Resolution printed_at;
  std::vector<std::string> said;  // a piece of each change, in order
};

// A pair of margins that leaves too little room goes back to 635 on both sides. For example, 10700
// twice leaves 21590 - 21400 = 190, about 0.07 in, which is under the 0.10 in needed. A size out
// of range goes to the nearest limit: 100000 across becomes 21590, and 0 becomes 21000.
TEST(PictureFitTest, HostileMediaIsTakenToTheForm) {
  const MediaCase cases[] = {
      {"margins_past_the_form",
       letter(100000, 100000),
       {120, 72},
       PrintQuality::normal,
       letter(),
       {120, 72},
       {"media-left-margin 100000 and media-right-margin 100000 leave less "
        "than 0.10 in"}},
      {"margins_that_overflow_a_sum",
       letter(INT_MAX, INT_MAX),
       {120, 72},
       PrintQuality::normal,
       letter(),
       {120, 72},
       {"media-left-margin 2147483647"}},
      {"less_than_a_tenth_across_the_line",
       letter(10700, 10700),
       {120, 72},
       PrintQuality::normal,
       letter(),
       {120, 72},
       {"leave less than 0.10 in to print across a form 8.50 in wide"}},
      {"no_length_left",
       letter(635, 635, 14000, 14000),
       {120, 72},
       PrintQuality::normal,
       letter(),
       {120, 72},
       {"media-top-margin 14000 and media-bottom-margin 14000 leave less "
        "than 0.10 in to print down a form 11.00 in long"}},
      {"a_top_margin_of_int_min",
       letter(635, 635, INT_MIN, 635),
       {120, 72},
       PrintQuality::normal,
       letter(),
       {120, 72},
       {"media-top-margin -2147"}},
      {"a_size_beyond_the_forms",
       {100000, 100000, 635, 635, 635, 635},
       {120, 72},
       PrintQuality::normal,
       {21590, 35560, 635, 635, 635, 635},
       {120, 72},
       {"media-size x-dimension 100000 (39.37 in) is beyond the forms of the "
        "printer, 8.27 to 8.50 in: 8.50 in used",
        "media-size y-dimension 100000 (39.37 in) is beyond the forms of the "
        "printer, 11.00 to 14.00 in: 14.00 in used"}},
      {"no_size_at_all",
       {0, -5, 635, 635, 635, 635},
       {120, 72},
       PrintQuality::normal,
       {21000, 27940, 635, 635, 635, 635},
       {120, 72},
       {"x-dimension 0", "y-dimension -5"}},
      {"a_resolution_not_offered_normal",
       letter(),
       {1, 1},
       PrintQuality::normal,
       letter(),
       {120, 72},
       {"printer-resolution 1x1 dpi is not one the printer offers: 120x72 "
        "dpi"}},
      {"a_resolution_not_offered_draft",
       letter(),
       {300, 300},
       PrintQuality::draft,
       letter(),
       {60, 72},
       {"printer-resolution 300x300"}},
      {"a_resolution_not_offered_high",
       letter(),
       {0, -1},
       PrintQuality::high,
       letter(),
       {240, 216},
       {"printer-resolution 0x-1"}},
  };
  for (const MediaCase& c : cases) {
    SCOPED_TRACE(c.name);
    const JobMedia media =
        check_job_media(c.asked, c.resolution, c.quality, testing::fx850_forms());
    EXPECT_TRUE(same(media.form, c.taken));
    EXPECT_EQ(media.resolution, c.printed_at);
    // Must stop the test on a mismatch, because the loop below indexes the changes by the number
    // expected. It also catches a change reported that the case does not list.
    ASSERT_EQ(media.changes.size(), c.said.size());
    for (std::size_t i = 0; i < c.said.size(); ++i)
      EXPECT_NE(media.changes[i].find(c.said[i]), std::string::npos)
          << media.changes[i];
  }
}

// The page's bounds: the picture within the page's rows and the area,
// and the page no longer than the form.
void expect_within(const PictureFit& fit, int width, int height,
                   const Form& form) {
  // The last two bounds compare lengths by cross-multiplying, which avoids rounding: rows / dpi <=
  // length / hundredths per inch. The products are made in long long because they can pass the
  // range of int.
  const RasterPage& page = fit.page;
  EXPECT_TRUE(check_page(page).ok()) << check_page(page).message();
  EXPECT_GE(fit.left, 0);
  EXPECT_LE(fit.left + width, page.width);
  EXPECT_GE(fit.top, 0);
  EXPECT_LE(fit.top + height, page.height);
  EXPECT_LE(static_cast<long long>(page.height) * kHundredthsOfMmPerInch,
            static_cast<long long>(form.length) * page.y_dpi);
  EXPECT_LE(static_cast<long long>(fit.left + width) * kHundredthsOfMmPerInch,
            static_cast<long long>(form.width - form.right) * page.x_dpi);
}

struct PictureCase {
  const char* name;
  int width, height;
  Form form;
  int dpi;             // 0: refused
  const char* reason;  // a piece of the refusal
};

// The dpi is the lowest whole number at which the picture fits, so it rounds up. With margins 635
// and 5080 the area is 15875 wide, or 6.25 in, and 400 / 6.25 = 64. On Letter's 8 in, 19201 pixels
// need 2400.125, so 2401, one past the finest taken.
TEST(PictureFitTest, PicturesFitTheAreaOrAreRefused) {
  const PictureCase cases[] = {
      // Centred between unequal margins, not on the form: 1/4 in to 6.5 in.
      {"unequal_margins", 400, 300, letter(635, 5080), 64, nullptr},
      {"margins_past_the_form", 400, 300, letter(100000, 100000), 0,
       "leaves no printable area"},
      {"margins_of_int_max", 400, 300, letter(INT_MAX, INT_MAX), 0,
       "leaves no printable area"},
      {"a_form_longer_than_any",
       400,
       300,
       {21590, 100000, 635, 635, 635, 635},
       0,
       "forms are at most 22.00 in"},
      {"too_fine_to_fit", 19201, 100, letter(), 0, "needs 2401 dpi"},
      {"the_largest_jpeg", 65500, 65500, letter(), 0, "needs 8188 dpi"},
      {"a_row_of_int_max", INT_MAX, 1, letter(), 0, "dpi to fit"},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    PictureFit fit;
    const Status fitted = fit_picture(c.width, c.height, c.form, testing::fx850_forms(), &fit);
    if (c.dpi == 0) {
      ASSERT_FALSE(fitted.ok());
      EXPECT_NE(fitted.message().find(c.reason), std::string::npos)
          << fitted.message();
      // A refused case has no fit to look at.
      continue;
    }
    ASSERT_TRUE(fitted.ok()) << fitted.message();
    EXPECT_EQ(fit.page.x_dpi, c.dpi);
    // One resolution both ways keeps the picture's proportions.
    EXPECT_EQ(fit.page.y_dpi, c.dpi);
    expect_within(fit, c.width, c.height, c.form);
  }
}

struct ScaledCase {
  const char* name;
  Scaling scaling;
  // `left` and `top` place the picture on the page, in pixels at `dpi`; `from_x` and `from_y` are
  // the first picture pixels shown, above 0 only where the picture is cut.
  int dpi, left, top, from_x, from_y, shown_width, shown_height;
};

// 400 by 300 pixels on Letter's area (8 by 10.5 in from a quarter inch
// in), centred each way; filling cuts the sides and a little of the ends.
TEST(PictureFitTest, PicturesAreScaledAsPrintScalingSays) {
  // Fitting takes the larger of 400 / 8 = 50 and 300 / 10.5 = 28.6 dpi; the top is then 12.5 +
  // (525 - 300) / 2 = 125. Filling takes the smaller, rounded down to 28, where the area is 224 by
  // 294 pixels, so (400 - 224) / 2 = 88 columns and 3 rows are cut before the part shown.
  const ScaledCase cases[] = {
      {"fit", Scaling::fit, 50, 12, 125, 0, 0, 400, 300},
      {"automatic", Scaling::automatic, 50, 12, 125, 0, 0, 400, 300},
      {"none", Scaling::none, 200, 650, 950, 0, 0, 400, 300},
      {"fill", Scaling::fill, 28, 7, 7, 88, 3, 224, 294},
  };
  for (const ScaledCase& c : cases) {
    SCOPED_TRACE(c.name);
    PictureFit fit;
    const Status fitted = fit_picture(400, 300, letter(),
                                      testing::fx850_forms(), &fit, c.scaling);
    ASSERT_TRUE(fitted.ok()) << fitted.message();
    EXPECT_EQ(fit.page.x_dpi, c.dpi);
    EXPECT_EQ(fit.left, c.left);
    EXPECT_EQ(fit.top, c.top);
    EXPECT_EQ(fit.from_x, c.from_x);
    EXPECT_EQ(fit.from_y, c.from_y);
    EXPECT_EQ(fit.shown_width, c.shown_width);
    EXPECT_EQ(fit.shown_height, c.shown_height);
    EXPECT_LE(fit.left + fit.shown_width, fit.page.width);
    EXPECT_LE(fit.top + fit.shown_height, fit.page.height);
  }
}

struct RasterCase {
  const char* name;
  RasterHeader header;
  int height;  // rows printed; -1: refused
  std::uint64_t dropped;
  const char* reason;
};

TEST(PictureFitTest, RasterPagesPrintAtMostTheirFormOrAreRefused) {
  // At 1 dpi an 11 in form holds 11 of the 792 rows, so 781 are dropped. In the second case
  // 0x20000001 pixels of 8 bits are 0x100000008 bits, which wraps to 8 in 32 bits and would agree
  // with the 1 byte a row claimed. In the third, 4294967295 would become -1 as an int.
  const RasterCase cases[] = {
      {"letter_at_1_dpi", {612, 792, 612, 8, 1, 1, false}, 11, 781, nullptr},
      {"rows_that_wrap_the_bytes_a_row",
       {0x20000001, 2, 1, 8, 72, 72, false},
       -1,
       0,
       "rows of 536870913 pixels come in 1 bytes"},
      {"resolution_past_int",
       {612, 792, 612, 8, 4294967295u, 4294967295u, false},
       -1,
       0,
       "rasters are taken at 1 to 2400 dpi"},
  };
  for (const RasterCase& c : cases) {
    SCOPED_TRACE(c.name);
    RasterFit fit;
    const Status fitted = fit_raster(c.header, letter(), testing::fx850_forms(), &fit);
    if (c.height < 0) {
      ASSERT_FALSE(fitted.ok());
      EXPECT_NE(fitted.message().find(c.reason), std::string::npos)
          << fitted.message();
      continue;
    }
    ASSERT_TRUE(fitted.ok()) << fitted.message();
    EXPECT_EQ(fit.page.height, c.height);
    EXPECT_EQ(fit.dropped_rows, c.dropped);
  }
}

// The paper fed, in 1/216 in.
int fed(const std::string& bytes) {
  // Sums the argument of each ESC J. The cast keeps arguments of 128 and up from counting as
  // negative, and the loop's bound leaves room for the argument byte.
  int feed = 0;
  for (std::size_t i = 0; i + 2 < bytes.size(); ++i)
    if (bytes[i] == '\x1b' && bytes[i + 1] == 'J')
      feed += static_cast<unsigned char>(bytes[i + 2]);
  return feed;
}

// Rows past the form's end are dropped by the page itself, whoever made
// its height.
TEST(PictureFitTest, ABitImagePageStopsAtItsFormsEnd) {
  RasterPage page;
  page.width = 612;
  // Left far longer than the form on purpose: 792 rows are 11 in at 72 dpi, but the 2 in form
  // holds 144.
  page.height = 792;
  page.x_dpi = page.y_dpi = 72;
  page.left_in = 0.25;
  page.form_length_in = 2;
  std::string out;
  BitImagePage printed(page, bit_image_mode(120, 72), [&](std::string_view b) {
    out.append(b);
    return true;
  });
  const std::vector<unsigned char> black(612, 0);
  for (int y = 0; y < page.height; ++y)
    ASSERT_TRUE(printed.add_row(black.data()));
  // Rows past the end are still accepted by add_row and only counted, so the job goes on. The 144
  // rows kept make 18 bands of eight, with 17 feeds of 24/216 in between them: 408 in all.
  ASSERT_TRUE(printed.finish());
  EXPECT_EQ(printed.dropped_rows(), 792u - 144u);
  // The last band of eight rows starts 1/9 in above the form's end.
  EXPECT_EQ(fed(out), 2 * 216 - 24);
}

// A page BitImagePage cannot print from prints nothing, saying why.
TEST(PictureFitTest, ABitImagePageRefusesSizesOutOfItsBounds) {
  struct Case {
    const char* name;
    void (*change)(RasterPage&);
    const char* reason;
  };
  // Each case spoils one field of a page that is otherwise good, so the reason can only come from
  // that field.
  const Case cases[] = {
      {"no_resolution", [](RasterPage& p) { p.y_dpi = 0; }, "dpi"},
      {"too_fine", [](RasterPage& p) { p.x_dpi = 2401; }, "dpi"},
      {"a_negative_width", [](RasterPage& p) { p.width = -1; }, "pixels"},
      {"a_line_longer_than_the_head", [](RasterPage& p) { p.line_in = 9; },
       "longer than the line of the head"},
      {"a_line_nowhere",
       [](RasterPage& p) {
         // NaN compares false with everything, so a check that only looks for values too small or
         // too large would let it through.
         p.left_in = std::numeric_limits<double>::quiet_NaN();
       },
       "not on the page"},
      {"a_form_longer_than_any", [](RasterPage& p) { p.form_length_in = 23; },
       "at most 22 in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RasterPage page;
    page.width = 612;
    page.height = 792;
    page.x_dpi = page.y_dpi = 72;
    page.left_in = 0.25;
    c.change(page);
    const Status checked = check_page(page);
    ASSERT_FALSE(checked.ok());
    EXPECT_NE(checked.message().find(c.reason), std::string::npos)
        << checked.message();
    std::string out;
    // Built from the refused page all the same, to show that the class does not rely on its caller
    // having run check_page.
    BitImagePage printed(page, bit_image_mode(120, 72),
                         [&](std::string_view b) {
                           out.append(b);
                           return true;
                         });
    const std::vector<unsigned char> black(612, 0);
    EXPECT_FALSE(printed.add_row(black.data()));
    EXPECT_FALSE(printed.finish());
    // Not even set-up codes may reach the printer.
    EXPECT_EQ(out, "");
  }
}

}  // namespace
}  // namespace zep
