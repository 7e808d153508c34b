#ifndef ZEP_TESTS_E2E_INK_CELLS_H_
#define ZEP_TESTS_E2E_INK_CELLS_H_

// Two pictures of a page compared as ink in cells a tenth of an inch
// square: a cell is ink when any of its pixels is dark. The pictures are
// gray PGM files at the same resolution; the drawn one may stand off the
// reference by up to half an inch each way (a printer's first column is
// not the paper's edge), so the comparison takes the offset that agrees
// best.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace zep::testing {

struct GrayPicture {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;  // a row after another, 0 black
};

namespace ink_cells_detail {

// The next number of a PNM header, past blanks and # comments.
inline bool header_number(std::FILE* file, int* number) {
  int c = std::fgetc(file);
  while (c == '#' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
    if (c == '#')
      while (c != '\n' && c != EOF)
        c = std::fgetc(file);
    c = std::fgetc(file);
  }
  if (c < '0' || c > '9')
    return false;
  *number = 0;
  for (; c >= '0' && c <= '9'; c = std::fgetc(file))
    *number = *number * 10 + (c - '0');
  return true;  // the blank after it is read
}

}  // namespace ink_cells_detail

// A binary PGM (P5) of 8-bit samples, or nothing.
inline std::optional<GrayPicture> read_pgm(const std::string& path) {
  using ink_cells_detail::header_number;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return std::nullopt;
  GrayPicture picture;
  int most = 0;
  const bool header = std::fgetc(file) == 'P' && std::fgetc(file) == '5' &&
                      header_number(file, &picture.width) &&
                      header_number(file, &picture.height) &&
                      header_number(file, &most) && most == 255 &&
                      picture.width > 0 && picture.height > 0;
  if (header) {
    picture.pixels.resize(static_cast<std::size_t>(picture.width) *
                          picture.height);
    if (std::fread(picture.pixels.data(), 1, picture.pixels.size(), file) !=
        picture.pixels.size())
      picture.pixels.clear();
  }
  std::fclose(file);
  if (!header || picture.pixels.empty())
    return std::nullopt;
  return picture;
}

struct CellAgreement {
  double f1 = 0;
  int reference_cells = 0, drawn_cells = 0;  // ink
  int dx = 0, dy = 0;  // pixels the drawn picture stands right and down
};

namespace ink_cells_detail {

// Dark pixels in every rectangle from the origin: sums[y][x] counts those
// above y and left of x.
class DarkSums {
 public:
  explicit DarkSums(const GrayPicture& p)
      : width_(p.width),
        height_(p.height),
        sums_(static_cast<std::size_t>(p.width + 1) * (p.height + 1)) {
    for (int y = 0; y < height_; ++y) {
      int row = 0;
      for (int x = 0; x < width_; ++x) {
        row += p.pixels[static_cast<std::size_t>(y) * width_ + x] < 128;
        at(x + 1, y + 1) = at(x + 1, y) + row;
      }
    }
  }
  // Dark pixels in [x0, x1) x [y0, y1), clipped to the picture.
  int dark(int x0, int y0, int x1, int y1) const {
    x0 = std::clamp(x0, 0, width_), x1 = std::clamp(x1, 0, width_);
    y0 = std::clamp(y0, 0, height_), y1 = std::clamp(y1, 0, height_);
    if (x0 >= x1 || y0 >= y1)
      return 0;
    return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
  }

 private:
  int& at(int x, int y) {
    return sums_[static_cast<std::size_t>(y) * (width_ + 1) + x];
  }
  int at(int x, int y) const {
    return sums_[static_cast<std::size_t>(y) * (width_ + 1) + x];
  }
  int width_, height_;
  std::vector<int> sums_;
};

}  // namespace ink_cells_detail

// How well `drawn` agrees with `reference` (both `x_dpi` by `y_dpi`), as
// the F1 score of its ink cells against the reference's at the offset that
// scores best.
inline CellAgreement agreement(const GrayPicture& reference,
                               const GrayPicture& drawn, int x_dpi, int y_dpi) {
  using ink_cells_detail::DarkSums;
  const DarkSums ref(reference), drawn_sums(drawn);
  const int columns = reference.width * 10 / x_dpi;
  const int rows = reference.height * 10 / y_dpi;
  auto edge = [](int cell, int dpi) { return cell * dpi / 10; };
  std::vector<char> ref_ink(static_cast<std::size_t>(columns) * rows);
  int ref_cells = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      ref_cells += ref_ink[static_cast<std::size_t>(r) * columns + c] =
          ref.dark(edge(c, x_dpi), edge(r, y_dpi), edge(c + 1, x_dpi),
                   edge(r + 1, y_dpi)) > 0;
  auto score = [&](int dx, int dy) {
    CellAgreement a{0, ref_cells, 0, dx, dy};
    int both = 0;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const bool ink =
            drawn_sums.dark(edge(c, x_dpi) + dx, edge(r, y_dpi) + dy,
                            edge(c + 1, x_dpi) + dx,
                            edge(r + 1, y_dpi) + dy) > 0;
        a.drawn_cells += ink;
        both += ink && ref_ink[static_cast<std::size_t>(r) * columns + c];
      }
    const int sum = a.drawn_cells + ref_cells;
    a.f1 = sum == 0 ? 1 : 2.0 * both / sum;
    return a;
  };
  // Whole cells first, then every pixel about the best of them.
  CellAgreement best = score(0, 0);
  for (int cy = -5; cy <= 5; ++cy)
    for (int cx = -5; cx <= 5; ++cx)
      if (CellAgreement a = score(edge(cx, x_dpi), edge(cy, y_dpi));
          a.f1 > best.f1)
        best = a;
  const int around_x = x_dpi / 10, around_y = y_dpi / 10;
  const CellAgreement coarse = best;
  for (int dy = coarse.dy - around_y; dy <= coarse.dy + around_y; ++dy)
    for (int dx = coarse.dx - around_x; dx <= coarse.dx + around_x; ++dx)
      if (CellAgreement a = score(dx, dy); a.f1 > best.f1)
        best = a;
  return best;
}

}  // namespace zep::testing

#endif  // ZEP_TESTS_E2E_INK_CELLS_H_
