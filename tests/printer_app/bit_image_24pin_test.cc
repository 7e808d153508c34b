// A 24-pin head's bit images: three bytes a column, the top pin the high
// bit of the first; 360-dpi passes that never fire a pin twice running;
// high quality's two passes 1/360 in apart; grays for its smaller dots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "printer_app/bit_image.h"
#include "printer_app/bit_image_pages.h"

namespace zep {
namespace {

// One ESC * of a stream: where the head stood (x in 1/360 in from the
// left margin, y in 1/360 in from the top), its mode and column bytes.
struct Image {
  int x, y, mode;
  std::vector<std::uint32_t> columns;  // 24 bits, the top pin the highest
};
struct Stream {
  std::vector<Image> images;
  int passes = 0;  // lines of the head with an image on them
  int form_feeds = 0;
  std::string not_understood;
};

Stream read_stream(const std::string& bytes) {
  Stream stream;
  int x = 0, y = 0;
  bool inked = false;
  const auto at = [&](std::size_t i) {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
  };
  for (std::size_t i = 0; i < bytes.size() && stream.not_understood.empty();) {
    const unsigned char c = at(i);
    if (c == '\f' || c == '\r') {
      stream.passes += inked;
      inked = false, x = 0, ++i;
      stream.form_feeds += c == '\f';
    } else if (c == 0x1b && at(i + 1) == 'J') {
      y += 2 * at(i + 2), i += 3;
    } else if (c == 0x1b && at(i + 1) == '(' && at(i + 2) == 'v') {
      y += at(i + 5) + 256 * at(i + 6), i += 7;
    } else if (c == 0x1b && at(i + 1) == '$') {
      x = (at(i + 2) + 256 * at(i + 3)) * 6, i += 4;
    } else if (c == 0x1b && at(i + 1) == '*') {
      Image image{x, y, at(i + 2), {}};
      const int count = at(i + 3) + 256 * at(i + 4);
      i += 5;
      for (int k = 0; k < count; ++k, i += 3)
        image.columns.push_back(static_cast<std::uint32_t>(
            at(i) << 16 | at(i + 1) << 8 | at(i + 2)));
      x += count * (image.mode == 39 ? 2 : 1);
      stream.images.push_back(std::move(image));
      inked = true;
    } else {
      stream.not_understood = "byte " + std::to_string(c);
    }
  }
  return stream;
}

// Each dot struck, in 1/360 in: pin p of a column p/180 in below the head.
struct Dot {
  int x, y;
};
std::vector<Dot> dots_of(const Stream& stream) {
  std::vector<Dot> dots;
  for (const Image& image : stream.images) {
    const int step = image.mode == 39 ? 2 : 1;
    for (std::size_t k = 0; k < image.columns.size(); ++k)
      for (int pin = 0; pin < 24; ++pin)
        if (image.columns[k] >> (23 - pin) & 1)
          dots.push_back(
              {image.x + static_cast<int>(k) * step, image.y + 2 * pin});
  }
  return dots;
}

const BitImageMode kDraft =
    bit_image_mode(PrintHead::twenty_four_pin, 180, 180);
const BitImageMode kNormal =
    bit_image_mode(PrintHead::twenty_four_pin, 360, 180);
const BitImageMode kHigh = bit_image_mode(PrintHead::twenty_four_pin, 360, 360);
const BitImageMode kModes[] = {kDraft, kNormal, kHigh};

std::string name_of(const BitImageMode& mode) {
  return std::to_string(mode.x_dpi) + "x" + std::to_string(mode.y_dpi);
}

TEST(BitImage24PinTest, ModesFollowTheResolution) {
  const struct {
    BitImageMode mode;
    int x_dpi, y_dpi, escp_mode, passes;
    bool no_adjacent;
  } cases[] = {
      {kDraft, 180, 180, 39, 1, false},
      {kNormal, 360, 180, 40, 1, true},
      {kHigh, 360, 360, 40, 2, true},
      {bit_image_mode(PrintHead::twenty_four_pin, 60, 72), 180, 180, 39, 1,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(name_of(c.mode));
    EXPECT_EQ(c.mode.x_dpi, c.x_dpi);
    EXPECT_EQ(c.mode.y_dpi, c.y_dpi);
    EXPECT_EQ(c.mode.escp_mode, c.escp_mode);
    EXPECT_EQ(c.mode.passes(), c.passes);
    EXPECT_EQ(c.mode.column_bytes(), 3);
    EXPECT_EQ(c.mode.no_adjacent, c.no_adjacent);
    EXPECT_EQ(c.mode.feeds, kTwentyFourPinFeeds);
  }
  EXPECT_EQ(bit_image_mode(PrintHead::nine_pin, 240, 216).escp_mode, 3);
}

// Lines one dot row high (none touching another, which would make them a
// black area's) across 1 to 1.5 in, on rows of one band 2 in down (a band is 24
// rows at 180 dpi, 48 at 360): each row is its pin's bit, pin 1 the high bit of
// a column's first byte; at 360 dpi the even rows are the first pass's, the odd
// the second's, 1/360 in below.
TEST(BitImage24PinTest, ABandPacksThreeBytesAColumnTopPinFirst) {
  const struct {
    BitImageMode mode;
    std::vector<int> rows;  // of the band, at the mode's rows an inch
    // For each pass: its place down (1/360 in) and its columns' bits.
    std::vector<std::pair<int, std::uint32_t>> passes;
  } cases[] = {
      {kDraft, {0, 6, 8, 23}, {{720, 0x828001}}},
      {kNormal, {0, 6, 8, 23}, {{720, 0x828001}}},
      {kHigh, {0, 3, 14, 43, 46}, {{720, 0x810001}, {721, 0x400004}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(name_of(c.mode));
    const int dpi = c.mode.y_dpi;
    const std::string bytes =
        print_page(dpi, dpi, c.mode, [&](double x, double y) {
          const int row = static_cast<int>(std::lround(y * dpi)) - 2 * dpi;
          return x >= 1 && x < 1.5 &&
                         std::find(c.rows.begin(), c.rows.end(), row) !=
                             c.rows.end()
                     ? 0
                     : 255;
        });
    const Stream stream = read_stream(bytes);
    ASSERT_EQ(stream.not_understood, "");
    ASSERT_EQ(stream.images.size(), c.passes.size());
    EXPECT_EQ(stream.passes, static_cast<int>(c.passes.size()));
    for (std::size_t p = 0; p < c.passes.size(); ++p) {
      const Image& image = stream.images[p];
      EXPECT_EQ(image.mode, c.mode.escp_mode);
      EXPECT_EQ(image.y, c.passes[p].first);
      // The line from 0.75 in past the margin: each of its pins fired in
      // every column at 180 dpi, in every other one at 360.
      EXPECT_NEAR(image.x, 270, 6);
      const std::uint32_t pins = c.passes[p].second;
      std::uint32_t any = 0;
      for (std::size_t k = 0; k < image.columns.size(); ++k) {
        const std::uint32_t column = image.columns[k];
        EXPECT_EQ(column & ~pins, 0u)
            << std::hex << column << " in column " << std::dec << k;
        if (c.mode.no_adjacent && k > 0) {
          EXPECT_EQ(column & image.columns[k - 1], 0u) << "column " << k;
        }
        any |= column;
      }
      EXPECT_EQ(any, pins);
      const int wanted =
          c.mode.no_adjacent ? c.mode.x_dpi / 4 : c.mode.x_dpi / 2;
      for (int pin = 0; pin < 24; ++pin) {
        if ((pins >> pin & 1) == 0)
          continue;
        const int fired = static_cast<int>(std::count_if(
            image.columns.begin(), image.columns.end(),
            [pin](std::uint32_t column) { return column >> pin & 1; }));
        EXPECT_NEAR(fired, wanted, 2) << "pin " << 24 - pin;
      }
    }
    EXPECT_EQ(stream.form_feeds, 1);
  }
}

// The share of the paper from (left, top) to (right, bottom), in inches
// from the margin and the top, that the dots cover: each 0.2 mm square,
// as zep-preview draws a 24-pin head's, on a grid of 1/720 by 1/1080 in.
double covered(const std::vector<Dot>& dots, double left, double top,
               double right, double bottom) {
  const int x0 = int(left * 720), x1 = int(right * 720);
  const int y0 = int(top * 1080), y1 = int(bottom * 1080);
  const int width = static_cast<int>(std::lround(0.2 / 25.4 * 720));
  const int height = static_cast<int>(std::lround(0.2 / 25.4 * 1080));
  std::vector<std::vector<bool>> ink(y1 - y0, std::vector<bool>(x1 - x0));
  for (const Dot& d : dots)
    for (int y = d.y * 3; y < d.y * 3 + height; ++y)
      for (int x = d.x * 2; x < d.x * 2 + width; ++x)
        if (y >= y0 && y < y1 && x >= x0 && x < x1)
          ink[y - y0][x - x0] = true;
  std::size_t count = 0;
  for (const auto& row : ink)
    count += std::count(row.begin(), row.end(), true);
  return double(count) / (double(x1 - x0) * (y1 - y0));
}

// Grays print as light as they were drawn with the 24-pin head's dots:
// the paper covered, against solid ink's in the same mode, is the gray's
// ink within 4 points, and no pass fires a pin twice running at 360 dpi.
TEST(BitImage24PinTest, GraysCoverThePaperAsTheyWereDrawn) {
  for (const BitImageMode& mode : kModes) {
    const auto patch = [&mode](int gray) {
      return read_stream(print_page(360, 360, mode, [gray](double x, double y) {
        return x >= 1 && x < 5 && y >= 1 && y < 3 ? gray : 255;
      }));
    };
    const double solid = covered(dots_of(patch(0)), 1, 1.5, 4, 2.5);
    for (int percent = 10; percent <= 90; percent += 20) {
      const int gray =
          static_cast<int>(std::lround(255 * (1 - percent / 100.0)));
      SCOPED_TRACE(name_of(mode) + ", " + std::to_string(percent) + "% gray");
      const Stream stream = patch(gray);
      EXPECT_NEAR(covered(dots_of(stream), 1, 1.5, 4, 2.5) / solid,
                  percent / 100.0, 0.04);
      if (mode.no_adjacent) {
        for (const Image& image : stream.images)
          for (std::size_t k = 1; k < image.columns.size(); ++k)
            ASSERT_EQ(image.columns[k] & image.columns[k - 1], 0u);
      }
    }
  }
}

// Blank bands are fed past and blank stretches skipped: two small marks
// far apart across and down are four short images at most a pass each.
TEST(BitImage24PinTest, BlankBandsAndStretchesAreSkipped) {
  for (const BitImageMode& mode : kModes) {
    SCOPED_TRACE(name_of(mode));
    const std::string bytes =
        print_page(360, 360, mode, [](double x, double y) {
          const bool across = (x >= 1 && x < 1.2) || (x >= 7 && x < 7.2);
          const bool down = (y >= 1 && y < 1.05) || (y >= 9 && y < 9.05);
          return across && down ? 0 : 255;
        });
    const Stream stream = read_stream(bytes);
    ASSERT_EQ(stream.not_understood, "");
    EXPECT_LE(stream.images.size(), 4u * mode.passes());
    for (const Image& image : stream.images)
      EXPECT_LE(image.columns.size(), std::size_t(mode.x_dpi * 0.25));
    EXPECT_LT(bytes.size(), 3000u);
  }
}

}  // namespace
}  // namespace zep
