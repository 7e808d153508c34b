#include "preview/dot_mask.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

namespace zep::preview {
namespace {

// Each dot a square as wide as the distance between pins, so that adjacent
// pins touch, and no smaller than a 24-pin head's dot (0.2 mm), which is
// wider than its pins are apart.
constexpr double kSmallestDotInches = 0.2 / 25.4;

// The mask's grid: the coarsest that still holds every dot of the layer
// where it is, so that a page is as few pixels as it can be. Down, 1/216
// inch for a 9-pin head, whose pins and lines both fall on it; across, a
// step that every dot's column and the line's offset fall on, as long as
// a dot stays three pixels wide (a 240-dpi image: 1/240 inch, its 1/72-inch
// dots three pixels).
struct Grid {
  int rows_per_pixel;     // dot rows (1/1080 inch) a mask row
  int columns_per_pixel;  // dot columns (1/720 inch) a mask column
  int dot_width;          // mask pixels
  int dot_height;
};

// Every column that holds a dot in any row.
std::vector<std::uint64_t> columns_used(const DotLayer& layer) {
  std::vector<std::uint64_t> used(kDotColumns / 64);
  for (int r = 0; r < layer.rows(); ++r)
    for (std::size_t i = 0; i < layer.row(r).size(); ++i)
      used[i] |= layer.row(r)[i];
  return used;
}

int column_step(const DotLayer& layer, int offset, int dot_columns) {
  int step = offset;
  const std::vector<std::uint64_t> used = columns_used(layer);
  for (std::size_t i = 0; i < used.size() && step > 1; ++i)
    for (std::uint64_t bits = used[i]; bits != 0 && step > 1;
         bits &= bits - 1)
      step = std::gcd(step, static_cast<int>(i * 64) + std::countr_zero(bits));
  while (step > 1 && dot_columns < 3 * step) {
    int divisor = 2;
    while (step % divisor != 0)
      ++divisor;
    step /= divisor;
  }
  return std::max(step, 1);
}

// For a mask drawn at its own size: the coarsest step down from `fine` (a
// multiple of it) that every row holding a dot and a dot's height fall on.
// A 9-pin head's graphics, eight pins a pass, take a third of the rows.
int row_step(const DotLayer& layer, int fine, int dot_rows) {
  int step = dot_rows;
  for (int r = 0; r < layer.rows() && step > fine; ++r)
    if (!layer.row(r).empty())
      step = std::gcd(step, r);
  return step % fine == 0 ? step : fine;
}

Grid grid_of(const DotLayer& layer, int offset, bool coarsest_rows,
             int lines_down) {
  const int pin_pitch = layer.pin_pitch();
  const double size = std::max(static_cast<double>(pin_pitch) / kPinUnits,
                               kSmallestDotInches);
  const int dot_columns =
      std::max(1, static_cast<int>(std::lround(size * kDotUnits)));
  const int dot_rows =
      std::max(1, static_cast<int>(std::lround(size * kPinUnits)));
  // A 24- or 48-pin head's pins fall between a 9-pin printer's lines'
  // grid: its dots take the nearest of rows a third of a dot high, which
  // no eye tells from their own and which keep a page's mask a fraction of
  // the size.
  const int rows = kPinUnits / lines_down;
  const bool on_lines = pin_pitch % rows == 0;
  int down = on_lines ? rows : std::max(1, dot_rows / 3);
  // A picture at a resolution of its own is averaged from the finer grid.
  if (on_lines && coarsest_rows)
    down = row_step(layer, rows, dot_rows);
  const int across = column_step(layer, offset, dot_columns);
  return {down, across,
          std::max(1, static_cast<int>(std::lround(
                          static_cast<double>(dot_columns) / across))),
          std::max(1, static_cast<int>(std::lround(
                          static_cast<double>(dot_rows) / down)))};
}

// Each pixel set in `row` made the first of a run `width` wide (< 64),
// a word at a time: the runs that start in the word below reach in.
void spread(std::vector<std::uint64_t>& row, int width) {
  for (std::size_t i = row.size(); i-- > 0;) {
    const std::uint64_t here = row[i];
    const std::uint64_t below = i > 0 ? row[i - 1] : 0;
    std::uint64_t runs = here;
    for (int k = 1; k < width; ++k)
      runs |= here << k | below >> (64 - k);
    row[i] = runs;
  }
}

// A row of the layer as mask pixels: each dot a run as wide as a dot,
// `shift` pixels in. The dots are set a pixel each, then spread.
void widen(const std::vector<std::uint64_t>& from, const Grid& grid,
           int shift, std::vector<std::uint64_t>& to) {
  std::fill(to.begin(), to.end(), 0);
  // x / columns_per_pixel as a multiply, exact while x times it stays
  // below 2^32: a division a dot was most of a page's drawing.
  const std::uint64_t inverse =
      (std::uint64_t{1} << 32) /
          static_cast<std::uint64_t>(grid.columns_per_pixel) +
      1;
  for (std::size_t i = 0; i < from.size(); ++i)
    for (std::uint64_t bits = from[i]; bits != 0; bits &= bits - 1) {
      const std::uint64_t x = i * 64 + std::countr_zero(bits);
      const std::uint64_t pixel =
          static_cast<std::uint64_t>(shift) + (x * inverse >> 32);
      if (pixel / 64 < to.size())
        to[pixel / 64] |= std::uint64_t{1} << pixel % 64;
    }
  spread(to, grid.dot_width);
}

// The dots of a layer as pixels of its grid, one bit each: bit x % 64 of
// word x / 64 of a row.
struct BitMask {
  int width = 0, height = 0;
  std::size_t words = 0;  // a row
  std::vector<std::uint64_t> bits;
  std::uint64_t* row(int y) {
    return bits.data() + static_cast<std::size_t>(y) * words;
  }
  const std::uint64_t* row(int y) const {
    return bits.data() + static_cast<std::size_t>(y) * words;
  }
};

BitMask stamp(const DotLayer& layer, const Grid& grid, int shift, int width,
              int height) {
  BitMask mask{width, height, static_cast<std::size_t>(width + 63) / 64, {}};
  mask.bits.resize(mask.words * static_cast<std::size_t>(height));
  std::vector<std::uint64_t> wide(mask.words);
  for (int r = 0; r < layer.rows(); ++r) {
    if (layer.row(r).empty())
      continue;
    const int top = (r + grid.rows_per_pixel / 2) / grid.rows_per_pixel;
    if (top >= height)
      break;
    widen(layer.row(r), grid, shift, wide);
    for (int y = top; y < std::min(height, top + grid.dot_height); ++y) {
      std::uint64_t* to = mask.row(y);
      for (std::size_t i = 0; i < mask.words; ++i)
        to[i] |= wide[i];
    }
  }
  return mask;
}

// cairo's A1 pixels run from the low bit of each 32-bit word on a
// little-endian machine, from the high bit on a big-endian one.
std::uint32_t a1_word(std::uint32_t bits) {
  if constexpr (std::endian::native == std::endian::big) {
    std::uint32_t r = 0;
    for (int i = 0; i < 32; ++i)
      r |= (bits >> i & 1u) << (31 - i);
    return r;
  }
  return bits;
}

// The mask as a cairo A1 surface of the same pixels.
cairo_surface_t* a1_surface(const BitMask& mask) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_A1, mask.width, mask.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    return surface;
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const std::size_t stride =
      static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
  for (int y = 0; y < mask.height; ++y) {
    unsigned char* to = data + static_cast<std::size_t>(y) * stride;
    const std::uint64_t* from = mask.row(y);
    for (std::size_t at = 0; at + 4 <= stride; at += 4) {
      const std::size_t half = at / 4;
      const std::uint32_t word = a1_word(static_cast<std::uint32_t>(
          from[half / 2] >> (32 * (half % 2))));
      std::memcpy(to + at, &word, 4);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

// The mask averaged onto an A8 surface whose pixels are `across` by `down`
// mask pixels: each as dark as the part of it the dots cover.
cairo_surface_t* coverage_surface(const BitMask& mask, double across,
                                  double down, int width, int height) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    return surface;
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<int> edges(static_cast<std::size_t>(width) + 1);
  for (int x = 0; x <= width; ++x)
    edges[x] = std::min(mask.width, static_cast<int>(std::lround(x * across)));
  std::vector<int> pixel_of(static_cast<std::size_t>(mask.width));
  for (int x = 0; x < width; ++x)
    for (int m = edges[x]; m < edges[x + 1]; ++m)
      pixel_of[m] = x;
  std::vector<int> sums(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    const int top = std::min(mask.height, static_cast<int>(std::lround(y * down)));
    const int bottom =
        std::min(mask.height, static_cast<int>(std::lround((y + 1) * down)));
    if (top >= bottom)
      break;
    std::fill(sums.begin(), sums.end(), 0);
    bool any = false;
    for (int r = top; r < bottom; ++r) {
      const std::uint64_t* row = mask.row(r);
      for (std::size_t i = 0; i < mask.words; ++i)
        for (std::uint64_t bits = row[i]; bits != 0; bits &= bits - 1) {
          const std::size_t m = i * 64 + std::countr_zero(bits);
          if (m < pixel_of.size())
            ++sums[pixel_of[m]];
          any = true;
        }
    }
    if (!any)
      continue;
    unsigned char* to = data + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const int area = (edges[x + 1] - edges[x]) * (bottom - top);
      if (area > 0)
        to[x] = static_cast<unsigned char>(sums[x] * 255 / area);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

// cairo 1.16 keeps a copy of a mask and deflates it when the page is
// shown, and crashes there rather than report an allocation that fails.
// So the room for that is asked for first, and given back.
constexpr std::size_t kCopiesCairoMakes = 3;
constexpr std::size_t kDeflateRoom = 1 << 20;

bool room_to_write(cairo_surface_t* surface) {
  const std::size_t bytes =
      static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
      static_cast<std::size_t>(cairo_image_surface_get_height(surface));
  void* room = std::malloc(kCopiesCairoMakes * bytes + kDeflateRoom);
  std::free(room);
  return room != nullptr;
}

cairo_status_t draw_layer(cairo_t* cr, const DotLayer& layer, int form_length,
                          int form_down, double line_offset,
                          double pixels_per_inch) {
  const int offset = static_cast<int>(std::lround(line_offset * kDotUnits));
  const Grid grid = grid_of(layer, offset, pixels_per_inch <= 0, form_down);
  const int shift = offset / grid.columns_per_pixel;
  const int width =
      shift + kDotColumns / grid.columns_per_pixel + grid.dot_width;
  const int form_rows = form_length * (kPinUnits / form_down);
  const int height =
      (form_rows + grid.rows_per_pixel - 1) / grid.rows_per_pixel;
  if (height <= 0)
    return CAIRO_STATUS_SUCCESS;
  BitMask mask = stamp(layer, grid, shift, width, height);
  const double pixel_width =
      static_cast<double>(grid.columns_per_pixel) / kDotUnits;  // inches
  const double pixel_height =
      static_cast<double>(grid.rows_per_pixel) / kPinUnits;
  cairo_surface_t* surface;
  cairo_save(cr);
  if (pixels_per_inch <= 0) {
    surface = a1_surface(mask);
    cairo_scale(cr, pixel_width, pixel_height);
  } else {
    const double inch = 1 / pixels_per_inch;
    surface = coverage_surface(
        mask, inch / pixel_width, inch / pixel_height,
        static_cast<int>(std::ceil(width * pixel_width * pixels_per_inch)),
        static_cast<int>(std::ceil(height * pixel_height * pixels_per_inch)));
    cairo_scale(cr, inch, inch);
  }
  // cairo keeps a copy of the surface it is given: our bits go first.
  mask.bits = {};
  cairo_status_t status = cairo_surface_status(surface);
  if (status == CAIRO_STATUS_SUCCESS && !room_to_write(surface))
    status = CAIRO_STATUS_NO_MEMORY;
  if (status == CAIRO_STATUS_SUCCESS) {
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_mask(cr, pattern);
    cairo_pattern_destroy(pattern);
    status = cairo_status(cr);
  }
  cairo_restore(cr);
  cairo_surface_destroy(surface);
  return status;
}

}  // namespace

cairo_status_t draw_dots(cairo_t* cr, const Form& form, double line_offset,
                         double pixels_per_inch) {
  for (const DotLayer& layer : form.dots)
    if (cairo_status_t drawn = draw_layer(cr, layer, form.length, form.down,
                                          line_offset, pixels_per_inch);
        drawn != CAIRO_STATUS_SUCCESS)
      return drawn;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace zep::preview
