// zep-printer-app's print quality as an owner judges it: pages sent as
// PWG raster, what the printer gets drawn back by zep-preview, and ink
// measured in small squares against the page sent.

#include "e2e/printer_app_fixture.h"

namespace zep::testing {
namespace {

// A gray ramp: ten patches of 10% to 100% ink, 1.4 in wide and 1.5 in
// tall, five to a row, the first at (0.5 in, 1 in).
struct Patch {
  int percent;
  double left, top;
};

std::vector<Patch> ramp_patches() {
  std::vector<Patch> patches;
  for (int k = 0; k < 10; ++k)
    patches.push_back({(k + 1) * 10, 0.5 + (k % 5) * 1.5, 1.0 + (k / 5) * 2});
  return patches;
}

int ramp(double x, double y) {
  for (const Patch& p : ramp_patches())
    if (x >= p.left && x < p.left + 1.4 && y >= p.top && y < p.top + 1.5)
      return static_cast<int>(std::lround(255 * (1 - p.percent / 100.0)));
  return 255;
}

// The mean darkness of a patch, in 1/10-in squares, a fifth of an inch
// in from its edges (which a pixel's shift in placing the page may move).
double patch_darkness(const DarknessMap& printed, const Patch& p) {
  double sum = 0;
  int squares = 0;
  for (int r = static_cast<int>(std::lround(p.top * 10)) + 2;
       r < std::lround((p.top + 1.5) * 10) - 2; ++r)
    for (int c = static_cast<int>(std::lround(p.left * 10)) + 2;
         c < std::lround((p.left + 1.4) * 10) - 2; ++c) {
      sum += printed.at(r).at(c);
      ++squares;
    }
  return sum / squares;
}

// Every patch of the ramp prints as dark as its gray, within 5 points,
// measured against the black the same density prints (70% of the paper
// at 60x72, where the dots stand apart; 92% at the others), at every
// print quality.
TEST_F(PrinterAppTest, TheGrayRampPrintsAsDrawnAtEveryQuality) {
  write_pwg(app_->path("ramp.pwg"), 240, ramp);
  for (int quality : {3, 4, 5}) {
    SCOPED_TRACE("print-quality " + std::to_string(quality));
    const std::string printed =
        print("ramp", "image/pwg-raster", app_->path("ramp.pwg"),
              "  ATTR enum print-quality " + std::to_string(quality) + "\n");
    const DarknessMap map = preview_darkness(printed, app_->path(""), 0.1);
    ASSERT_GT(map.size(), 50u);
    const std::vector<Patch> patches = ramp_patches();
    const double black = patch_darkness(map, patches.back());
    ASSERT_GT(black, 0.6);
    for (const Patch& p : patches)
      EXPECT_NEAR(patch_darkness(map, p) / black * 100, p.percent, 5)
          << "the " << p.percent << "% patch";
  }
}

// Lines of text from 8 to 24 points and hairlines, drawn at 240 dpi as a
// client's rasterizer draws them, smoothed, with a black block at the
// top left to measure the printed black by.
class TextPage {
 public:
  static constexpr int kDpi = 240;
  TextPage() {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_A8, width_, height_);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kDpi / 72.0, kDpi / 72.0);
    cairo_rectangle(cr, 36, 18, 36, 36);
    cairo_fill(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    double y = 90;
    for (int size : {8, 10, 12, 14, 18, 24}) {
      cairo_set_font_size(cr, size);
      for (int k = 0; k < 2; ++k, y += size * 1.4) {
        cairo_move_to(cr, 36, y);
        cairo_show_text(cr, "The quick brown fox jumps over the lazy dog 0123");
      }
    }
    cairo_set_line_width(cr, 0.5);
    for (int k = 0; k < 5; ++k) {
      cairo_move_to(cr, 36, y + k * 8);
      cairo_line_to(cr, 560, y + k * 8 + 40);
    }
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    ink_.resize(static_cast<std::size_t>(width_) * height_);
    for (int row = 0; row < height_; ++row)
      std::copy_n(data + row * stride, width_,
                  ink_.begin() + static_cast<std::ptrdiff_t>(row) * width_);
    cairo_surface_destroy(surface);
  }
  // The page's gray at a place, as Paint gives it.
  int gray(double x, double y) const {
    const int px = static_cast<int>(x * kDpi), py = static_cast<int>(y * kDpi);
    if (px < 0 || py < 0 || px >= width_ || py >= height_)
      return 255;
    return 255 - ink_[static_cast<std::size_t>(py) * width_ + px];
  }
  // The share of a square `cell` inches across that the strokes cover.
  double ink(int row, int column, double cell) const {
    const int n = static_cast<int>(std::lround(cell * kDpi));
    double sum = 0;
    for (int y = row * n; y < (row + 1) * n && y < height_; ++y)
      for (int x = column * n; x < (column + 1) * n && x < width_; ++x)
        sum += ink_[static_cast<std::size_t>(y) * width_ + x];
    return sum / (255.0 * n * n);
  }

 private:
  int width_ = static_cast<int>(8.5 * kDpi), height_ = 11 * kDpi;
  std::vector<unsigned char> ink_;
};

// Draft text prints whole: in 1/30-in squares, wherever the source's
// strokes cover 40% or more, the print is at least 40% as dark as its
// black in nine squares of ten (dithering the strokes' smoothed gray
// leaves one in five light); and where the source is blank, two squares
// or more away from any stroke, no ink.
TEST_F(PrinterAppTest, DraftTextPrintsWhole) {
  const TextPage page;
  write_pwg(app_->path("text.pwg"), TextPage::kDpi,
            [&page](double x, double y) { return page.gray(x, y); });
  const std::string printed =
      print("text", "image/pwg-raster", app_->path("text.pwg"),
            "  ATTR enum print-quality 3\n");
  constexpr double kCell = 1.0 / 30;
  const DarknessMap map = preview_darkness(printed, app_->path(""), kCell);
  ASSERT_GT(map.size(), 300u);
  double black = 0;  // the block, from (0.5, 0.25) to (1, 0.75) in
  for (int r = 10; r < 20; ++r)
    for (int c = 18; c < 27; ++c)
      black += map[r][c] / 90;
  ASSERT_GT(black, 0.6);
  DarknessMap source(map.size());
  for (std::size_t r = 0; r < map.size(); ++r)
    for (std::size_t c = 0; c < map[r].size(); ++c)
      source[r].push_back(
          page.ink(static_cast<int>(r), static_cast<int>(c), kCell));
  int strokes = 0, whole = 0, blank = 0, stray = 0;
  for (std::size_t r = 30; r + 2 < map.size() && r < 300; ++r)
    for (std::size_t c = 2; c + 2 < map[r].size(); ++c) {
      if (source[r][c] >= 0.4) {
        ++strokes;
        whole += map[r][c] / black >= 0.4;
      }
      bool near = false;
      for (std::size_t y = r - 2; y <= r + 2; ++y)
        for (std::size_t x = c - 2; x <= c + 2; ++x)
          near = near || source[y][x] > 0;
      if (!near) {
        ++blank;
        stray += map[r][c] > 0.05;
      }
    }
  ASSERT_GT(strokes, 1000);
  EXPECT_GE(whole, strokes * 9 / 10) << whole << " of " << strokes;
  EXPECT_EQ(stray, 0) << "of " << blank << " blank squares";
}

}  // namespace
}  // namespace zep::testing
