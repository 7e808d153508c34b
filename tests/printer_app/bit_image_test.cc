#include "printer_app/bit_image.h"

#include <gtest/gtest.h>

#include "printer_app/bit_image_pages.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zep {
namespace {

// The dots a bit-image stream strikes, read back: x in 1/240 in from the
// left margin, y in 1/216 in from the top of the form.
struct Dot {
  int x, y;
};
struct Struck {
  std::vector<Dot> dots;
  int form_feeds = 0;
  bool adjacent_in_a_pass = false;  // two dots side by side in one pass
  bool blank_image = false;         // an ESC * of nothing but blanks
};

Struck strike(const std::string& bytes) {
  Struck struck;
  int y = 0, x = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\f') {
      ++struck.form_feeds, ++i;
    } else if (c == '\r') {
      x = 0, ++i;
    } else if (c == 0x1b && bytes[i + 1] == 'J') {
      y += static_cast<unsigned char>(bytes[i + 2]), i += 3;
    } else if (c == 0x1b && bytes[i + 1] == '$') {
      x = (static_cast<unsigned char>(bytes[i + 2]) +
           256 * static_cast<unsigned char>(bytes[i + 3])) *
          4;
      i += 4;
    } else if (c == 0x1b && bytes[i + 1] == '*') {
      const int mode = bytes[i + 2];
      const int step = mode == 3 ? 1 : mode == 1 ? 2 : 4;
      const int count = static_cast<unsigned char>(bytes[i + 3]) +
                        256 * static_cast<unsigned char>(bytes[i + 4]);
      i += 5;
      bool any = false;
      unsigned char previous = 0;
      for (int k = 0; k < count; ++k, x += step) {
        const unsigned char column = static_cast<unsigned char>(bytes[i + k]);
        any |= column != 0;
        if (mode == 3 && (column & previous))
          struck.adjacent_in_a_pass = true;
        previous = column;
        for (int pin = 0; pin < 8; ++pin)
          if (column & (0x80 >> pin))
            struck.dots.push_back({x, y + pin * 3});
      }
      struck.blank_image |= !any;
      i += static_cast<std::size_t>(count);
    } else {
      ADD_FAILURE() << "unexpected byte " << int(c) << " at " << i;
      break;
    }
  }
  return struck;
}

// The share of the paper from (left, top) to (right, bottom), in inches
// from the left margin and the form's top, that the dots cover, each 1/80
// in wide and 1/72 in tall, as zep-preview draws them, measured on a grid
// of 1/720 by 1/216 in.
double covered(const Struck& struck, double left, double top, double right,
               double bottom) {
  const int x0 = int(left * 720), x1 = int(right * 720);
  const int y0 = int(top * 216), y1 = int(bottom * 216);
  std::vector<std::vector<bool>> ink(y1 - y0, std::vector<bool>(x1 - x0));
  for (const Dot& d : struck.dots)
    for (int y = d.y; y < d.y + 3; ++y)
      for (int x = d.x * 3; x < d.x * 3 + 9; ++x)
        if (y >= y0 && y < y1 && x >= x0 && x < x1)
          ink[y - y0][x - x0] = true;
  std::size_t count = 0;
  for (const auto& row : ink)
    count += std::count(row.begin(), row.end(), true);
  return double(count) / (double(x1 - x0) * (y1 - y0));
}

const BitImageMode kModes[] = {bit_image_mode(60, 72), bit_image_mode(120, 72),
                               bit_image_mode(240, 216)};

TEST(BitImageTest, ModesFollowTheResolution) {
  EXPECT_EQ(bit_image_mode(60, 72).escp_mode, 0);
  EXPECT_EQ(bit_image_mode(120, 72).escp_mode, 1);
  EXPECT_EQ(bit_image_mode(240, 216).escp_mode, 3);
}

TEST(BitImageTest, ABlankPageIsOneFormFeed) {
  for (const BitImageMode& mode : kModes)
    EXPECT_EQ(print_page(240, 240, mode, [](double, double) { return 255; }),
              "\f");
}

// A black square 0.2 in wide, 2 in from the paper's left edge and 3 in
// from its top, prints there: 1.75 in from the left margin.
TEST(BitImageTest, InkLandsWhereThePageHasIt) {
  for (int client : {72, 150, 240, 300})
    for (const BitImageMode& mode : kModes) {
      SCOPED_TRACE(std::to_string(client) + " dpi to mode " +
                   std::to_string(mode.escp_mode));
      Struck struck =
          strike(print_page(client, client, mode, [](double x, double y) {
            return x >= 2 && x < 2.2 && y >= 3 && y < 3.2 ? 0 : 255;
          }));
      ASSERT_FALSE(struck.dots.empty());
      int left = 1 << 30, right = 0, top = 1 << 30, bottom = 0;
      for (const Dot& d : struck.dots) {
        left = std::min(left, d.x), right = std::max(right, d.x);
        top = std::min(top, d.y), bottom = std::max(bottom, d.y);
      }
      // Within a pixel of the client's and a dot of the head's.
      const double slack = 1.0 / client + 1.0 / 60;
      EXPECT_NEAR(left / 240.0, 1.75, slack);
      EXPECT_NEAR(right / 240.0, 1.95, slack + 1.0 / 60);
      EXPECT_NEAR(top / 216.0, 3.0, slack);
      EXPECT_NEAR(bottom / 216.0, 3.2, slack + 1.0 / 72);
      EXPECT_EQ(struck.form_feeds, 1);
      EXPECT_FALSE(struck.blank_image);
    }
}

// Grays print as light as they were drawn: the share of the paper the
// dots cover, against what solid ink covers in the same mode (at 60 dpi
// the dots are narrower than the grid), is the gray's ink, within 3
// points, at every density.
TEST(BitImageTest, GraysCoverThePaperAsTheyWereDrawn) {
  for (const BitImageMode& mode : kModes) {
    const double solid = covered(
        strike(print_page(240, 240, mode, [](double, double) { return 0; })),
        1.5, 2, 5.5, 4);
    for (int percent = 10; percent <= 90; percent += 10) {
      const int gray =
          static_cast<int>(std::lround(255 * (1 - percent / 100.0)));
      SCOPED_TRACE("mode " + std::to_string(mode.escp_mode) + ", " +
                   std::to_string(percent) + "% gray");
      Struck struck =
          strike(print_page(240, 240, mode, [gray](double x, double y) {
            return x >= 1 && x < 7 && y >= 1 && y < 5 ? gray : 255;
          }));
      EXPECT_NEAR(covered(struck, 1.5, 2, 5.5, 4) / solid, percent / 100.0,
                  0.03);
      EXPECT_FALSE(struck.adjacent_in_a_pass);
    }
  }
}

// A light gray is not a stack of rows: every band of three dot rows
// across the patch covers about as much paper as the patch does. At
// quadruple density a light gray's few dots, each three rows tall, still
// leave some bands lighter than others.
TEST(BitImageTest, LightGraysHaveNoRows) {
  const struct {
    BitImageMode mode;
    double slack;
  } cases[] = {{kModes[0], 0.25}, {kModes[1], 0.25}, {kModes[2], 0.5}};
  for (const auto& c : cases)
    for (int percent : {10, 20, 30}) {
      const int gray =
          static_cast<int>(std::lround(255 * (1 - percent / 100.0)));
      SCOPED_TRACE("mode " + std::to_string(c.mode.escp_mode) + ", " +
                   std::to_string(percent) + "% gray");
      Struck struck =
          strike(print_page(240, 240, c.mode, [gray](double x, double y) {
            return x >= 1 && x < 7 && y >= 1 && y < 4 ? gray : 255;
          }));
      const double patch = covered(struck, 1.5, 1.5, 5.5, 3.5);
      const double band = 3.0 / 72;
      for (double top = 1.5; top + band <= 3.5; top += band)
        EXPECT_NEAR(covered(struck, 1.5, top, 5.5, top + band) / patch, 1,
                    c.slack)
            << "the band " << top << " in down";
    }
}

// Strokes thinner than a draft dot, and not on its grid, print whole: a
// line 1/120 to 1/60 in wide, at any place between the head's columns or
// rows, has a dot in every row along it (upright) or in every column
// (across), where dithering its gray would leave gaps.
TEST(BitImageTest, ThinStrokesPrintWhole) {
  const BitImageMode draft = kModes[0];
  for (int width : {2, 3, 4})         // pixels at 240 dpi
    for (int shift : {0, 1, 2, 3}) {  // pixels past the grid
      SCOPED_TRACE(std::to_string(width) + " pixels wide, " +
                   std::to_string(shift) + " past the grid");
      const double from = 2 + shift / 240.0, to = from + width / 240.0;
      Struck upright =
          strike(print_page(240, 240, draft, [&](double x, double y) {
            return x >= from && x < to && y >= 1 && y < 3 ? 0 : 255;
          }));
      Struck across =
          strike(print_page(240, 240, draft, [&](double x, double y) {
            return y >= from && y < to && x >= 1 && x < 3 ? 0 : 255;
          }));
      std::vector<bool> rows(216 * 11), columns(240 * 9);
      for (const Dot& d : upright.dots)
        rows[d.y] = true;
      for (const Dot& d : across.dots)
        columns[d.x] = true;
      for (int y = 216 * 1 + 3; y < 216 * 3 - 3; y += 3)
        EXPECT_TRUE(rows[y])
            << "a gap in the upright line " << y / 216.0 << " in down";
      // Draft's columns are 1/60 in: four of 1/240 in.
      for (int x = 240 * 3 / 4 + 4; x < 240 * 11 / 4 - 4; x += 4)
        EXPECT_TRUE(columns[x]) << "a gap in the line across " << x / 240.0
                                << " in from the margin";
    }
}

TEST(BitImageTest, QuadrupleDensityNeverFiresAPinTwiceRunning) {
  Struck struck = strike(print_page(
      240, 240, kModes[2], [](double, double y) { return y < 1 ? 0 : 255; }));
  EXPECT_FALSE(struck.adjacent_in_a_pass);
  EXPECT_FALSE(struck.dots.empty());
}

// Blank paper between two lines is fed past, not printed as blank images.
TEST(BitImageTest, BlankBandsAreFedPast) {
  const std::string bytes =
      print_page(240, 240, kModes[1], [](double x, double y) {
        return x >= 1 && x < 2 && ((y >= 1 && y < 1.05) || (y >= 9 && y < 9.05))
                   ? 0
                   : 255;
      });
  Struck struck = strike(bytes);
  EXPECT_FALSE(struck.blank_image);
  std::size_t images = 0;
  for (std::size_t at = 0; (at = bytes.find("\x1b*", at)) != std::string::npos;
       ++at)
    ++images;
  EXPECT_LE(images, 4u);
  EXPECT_LT(bytes.size(), 1500u);
}

// A client coarser than the head: each of its rows spans several of the
// head's, and a line one row high is inked all along and down its height.
TEST(BitImageTest, CoarseRowsSpanTheHeadsRows) {
  for (const BitImageMode& mode : kModes) {
    SCOPED_TRACE("mode " + std::to_string(mode.escp_mode));
    Struck struck = strike(print_page(72, 72, mode, [](double x, double y) {
      return x >= 1 && x < 1.5 && y >= 2 && y < 2 + 1.0 / 72 ? 0 : 255;
    }));
    EXPECT_GT(covered(struck, 0.8, 2, 1.2, 2 + 1.0 / 72), 0.7);
    EXPECT_LT(covered(struck, 0.8, 2.05, 1.2, 2.5), 0.01);
  }
}

TEST(BitImageTest, AFailedWriteStopsThePage) {
  bool ok = true;
  print_page(
      240, 240, kModes[1], [](double, double) { return 0; }, &ok, 2);
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace zep
