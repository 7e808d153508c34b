#include "printer_app/bit_image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zep {
namespace {

constexpr char kEsc = '\x1b';
constexpr int kUnitsPerInch = 216;  // ESC J's unit
constexpr int kHeadPins = 8;        // pins that ESC * fires, 1/72 in apart
// A blank stretch this long costs more sent as blank columns than as the
// ESC $ and ESC * that skip it.
constexpr int kWorthSkipping = 16;

// A 16x16 ordered-dither matrix, thresholds 0-254, so that no ink gives no
// dot and full ink a dot everywhere.
const std::array<std::array<std::uint8_t, 16>, 16>& dither_matrix() {
  static const auto matrix = [] {
    std::array<std::array<std::uint8_t, 16>, 16> m{};
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        int value = 0, xor_ = x ^ y;
        // Bayer's order: the low bits of x and y choose the high bits of
        // the threshold, so that every level is spread evenly.
        for (int bit = 0; bit < 4; ++bit)
          value = value << 2 | ((xor_ >> bit) & 1) << 1 | ((y >> bit) & 1);
        m[y][x] = static_cast<std::uint8_t>(value * 255 / 256);
      }
    return m;
  }();
  return matrix;
}

// The first client row that output row `j` covers.
int first_source_row(int j, int source_dpi, int output_dpi) {
  return static_cast<int>(static_cast<std::int64_t>(j) * source_dpi /
                          output_dpi);
}

// The share of the paper that threshold `level` covers with the dither
// matrix, each dot a square 1/72 in across (a pin's width) on the mode's
// grid, measured on one tile of the matrix, repeated around it.
double tile_cover(const BitImageMode& mode, int level) {
  constexpr int kFine = 720;  // fine units an inch, across and down
  const int cell_x = kFine / mode.x_dpi, cell_y = kFine / mode.y_dpi;
  const int dot = kFine / 72;
  const int width = 16 * cell_x, height = 16 * cell_y;
  std::vector<bool> ink(static_cast<std::size_t>(width * height));
  const auto& matrix = dither_matrix();
  for (int y = 0; y < 16; ++y) {
    bool previous = false;
    for (int x = 0; x < 16; ++x) {
      const bool fired = level > matrix[y][x] &&
                         !(mode.escp_mode == 3 && previous);
      previous = fired;
      if (!fired)
        continue;
      for (int dy = 0; dy < dot; ++dy)
        for (int dx = 0; dx < dot; ++dx)
          ink[static_cast<std::size_t>(((y * cell_y + dy) % height) * width +
                                       (x * cell_x + dx) % width)] = true;
    }
  }
  return static_cast<double>(std::count(ink.begin(), ink.end(), true)) /
         static_cast<double>(ink.size());
}

// Ink wanted (0-255) to the dither level that covers as much paper: dots
// wider than the grid overlap, so a gray needs fewer of them than its
// share of the grid.
std::array<std::uint8_t, 256> tone_map(const BitImageMode& mode) {
  std::array<double, 257> cover{};
  for (int level = 0; level <= 256; ++level)
    cover[level] = tile_cover(mode, level);
  std::array<std::uint8_t, 256> map{};
  int level = 0;
  for (int ink = 0; ink < 256; ++ink) {
    const double wanted = ink / 255.0 * cover[256];
    while (level < 255 && cover[level] < wanted)
      ++level;
    map[ink] = static_cast<std::uint8_t>(level);
  }
  return map;
}

// Each mode's map, made once: pages of a job, and jobs, share it.
const std::array<std::uint8_t, 256>& cached_tone_map(const BitImageMode& mode) {
  static std::mutex mutex;
  static std::map<std::pair<int, int>, std::array<std::uint8_t, 256>> maps;
  std::lock_guard<std::mutex> lock(mutex);
  auto [at, added] = maps.try_emplace({mode.x_dpi, mode.y_dpi});
  if (added)
    at->second = tone_map(mode);
  return at->second;
}

}  // namespace

BitImageMode bit_image_mode(int x_dpi, int y_dpi) {
  if (x_dpi >= 240)
    return {240, 216, 3};
  if (x_dpi >= 120)
    return {120, y_dpi >= 216 ? 216 : 72, 1};
  return {60, 72, 0};
}

Status check_page(const RasterPage& page) {
  if (page.x_dpi < 1 || page.x_dpi > kMostSourceDpi || page.y_dpi < 1 ||
      page.y_dpi > kMostSourceDpi)
    return Status::error(
        "Cannot print a page at " + std::to_string(page.x_dpi) + "x" +
        std::to_string(page.y_dpi) + " dpi: pages are taken at 1 to " +
        std::to_string(kMostSourceDpi) + " dpi");
  if (page.width < 0 || page.width > kMostRowPixels || page.height < 0)
    return Status::error(
        "Cannot print a page of " + std::to_string(page.width) + " by " +
        std::to_string(page.height) + " pixels: rows are at most " +
        std::to_string(kMostRowPixels) + " pixels");
  // Written so that NaN fails too.
  if (!(page.line_in >= 0 && page.line_in <= kHeadLineInches &&
        page.left_in >= 0 && page.left_in * page.x_dpi <= page.width))
    return Status::error("Cannot print a page whose line of " +
                         std::to_string(page.line_in) + " in, " +
                         std::to_string(page.left_in) +
                         " in from its left edge, is not on the page or "
                         "longer than the line of the head");
  if (!(page.form_length_in > 0 && page.form_length_in <= kLongestFormInches))
    return Status::error(
        "Cannot print on a form " + std::to_string(page.form_length_in) +
        " in long: forms are at most " +
        std::to_string(static_cast<int>(kLongestFormInches)) + " in");
  return {};
}

BitImagePage::BitImagePage(const RasterPage& page, const BitImageMode& mode,
                           Write write)
    : page_(page), mode_(mode), write_(std::move(write)) {
  if (!check_page(page).ok()) {
    failed_ = true;
    return;
  }
  rows_ = static_cast<int>(std::min<double>(
      page.height, std::floor(page.form_length_in * page.y_dpi)));
  // Output column i starts at the client pixel under its left edge; where
  // the client's pixels are wider than the head's, columns share one.
  const int left = static_cast<int>(page.left_in * page.x_dpi + 0.5);
  const int wanted = static_cast<int>(page.line_in * mode.x_dpi + 0.5);
  for (int i = 0; i <= wanted; ++i) {
    const int x = left + static_cast<int>(static_cast<std::int64_t>(i) *
                                          page.x_dpi / mode.x_dpi);
    if (x > page.width || (x == page.width && i < wanted))
      break;
    column_start_.push_back(std::max(x, 0));
  }
  if (column_start_.size() == 1)
    column_start_.clear();
  columns_ = std::max(0, static_cast<int>(column_start_.size()) - 1);
  folded_.assign(columns_, 0);
  sum_.assign(columns_, 0);
  row_units_ = kUnitsPerInch / mode.y_dpi;
  band_rows_ = kHeadPins * (mode.y_dpi / 72);
  passes_.assign(static_cast<std::size_t>(band_rows_ / kHeadPins),
                 std::string(static_cast<std::size_t>(columns_), '\0'));
  one_pixel_a_column_ = columns_ > 0;
  for (int i = 0; i < columns_; ++i)
    one_pixel_a_column_ = one_pixel_a_column_ &&
                          column_start_[i + 1] == column_start_[i] + 1 &&
                          column_start_[i + 1] <= page.width;
  density_ = cached_tone_map(mode);
}

// The client's row as ink, 0-255 averaged over each output column's
// pixels; where the head has a column for every pixel, the pixel itself.
void BitImagePage::fold_columns(const unsigned char* row) {
  const std::uint32_t flip = page_.ink_high ? 0 : 255;
  if (one_pixel_a_column_) {
    const unsigned char* at = row + column_start_[0];
    for (int i = 0; i < columns_; ++i)
      folded_[i] = flip ^ at[i];
    return;
  }
  for (int i = 0; i < columns_; ++i) {
    const int begin = column_start_[i];
    const int end = std::min(page_.width,
                             std::max(begin + 1, column_start_[i + 1]));
    std::uint32_t total = 0;
    for (int x = begin; x < end; ++x)
      total += flip ^ row[x];
    folded_[i] = total / static_cast<std::uint32_t>(end - begin);
  }
}

bool BitImagePage::add_row(const unsigned char* row) {
  if (source_row_ >= rows_) {
    ++dropped_;
    return !failed_;
  }
  const int y = source_row_++;
  if (failed_ || columns_ <= 0)
    return !failed_;
  fold_columns(row);
  // A client row that is one output row, the most common case, is not
  // summed.
  const int j = output_row_;
  if (summed_rows_ == 0 &&
      first_source_row(j, page_.y_dpi, mode_.y_dpi) == y &&
      first_source_row(j + 1, page_.y_dpi, mode_.y_dpi) == y + 1) {
    emit_row(folded_, 1);
    return !failed_;
  }
  for (int i = 0; i < columns_; ++i)
    sum_[i] += folded_[i];
  ++summed_rows_;
  // Emit every output row whose client rows end here: one when the
  // client's rows are finer than the printer's, several when coarser.
  for (;;) {
    const int k = output_row_;
    const int first = first_source_row(k, page_.y_dpi, mode_.y_dpi);
    const int end = std::max(first + 1, first_source_row(k + 1, page_.y_dpi,
                                                         mode_.y_dpi));
    if (end > y + 1)
      break;
    emit_row(sum_, summed_rows_);
    if (failed_)
      return false;
    const int next = first_source_row(k + 1, page_.y_dpi, mode_.y_dpi);
    if (next <= y) {
      sum_ = folded_;
      summed_rows_ = 1;
    } else {
      std::fill(sum_.begin(), sum_.end(), 0);
      summed_rows_ = 0;
      break;
    }
  }
  return !failed_;
}

// Dithers an averaged row into the band, the ink wanted mapped to the
// level that covers as much paper, so that a gray prints as light as it
// was drawn. Its dots go straight into the column bytes of the pass that
// prints the row, on the pin that prints it. A pin cannot fire in two
// adjacent columns at quadruple density.
void BitImagePage::emit_row(const std::vector<std::uint32_t>& sum, int rows) {
  const int j = output_row_++;
  const int in_band = j - band_top_;
  const int passes = band_rows_ / kHeadPins;
  unsigned char* columns =
      reinterpret_cast<unsigned char*>(passes_[in_band % passes].data());
  const unsigned char pin =
      static_cast<unsigned char>(0x80 >> (in_band / passes));
  const auto& matrix = dither_matrix()[j & 15];
  const bool dense = mode_.escp_mode == 3;
  const std::uint32_t* ink = sum.data();
  bool previous = false;
  for (int i = 0; i < columns_; ++i) {
    const std::uint32_t mean =
        rows == 1 ? ink[i] : ink[i] / static_cast<std::uint32_t>(rows);
    const bool fired = density_[mean] > matrix[i & 15] && !previous;
    previous = dense && fired;
    if (fired)
      columns[i] |= pin;
  }
  if (output_row_ - band_top_ == band_rows_)
    flush_band();
}

void BitImagePage::feed_to(int position) {
  for (int feed = position - position_; feed > 0; feed -= 255) {
    out_ += {kEsc, 'J', static_cast<char>(std::min(feed, 255))};
  }
  position_ = std::max(position_, position);
}

// One pass of the head over the band: its column bytes, top pin the high
// bit. Blank stretches are not sent: the head moves past them with ESC $,
// in 1/60 in from the left margin, so a run starts at a column that 1/60
// in divides.
void BitImagePage::print_pass(int pass) {
  const std::string& columns = passes_[pass];
  const int step = mode_.x_dpi / 60;  // columns of 1/60 in
  bool fed = false;
  for (int i = 0; i < columns_;) {
    if (columns[i] == 0) {
      ++i;
      continue;
    }
    const int start = i / step * step;
    int end = i + 1, blank = 0;
    for (int k = i + 1; k < columns_ && blank < kWorthSkipping; ++k) {
      blank = columns[k] == 0 ? blank + 1 : 0;
      if (columns[k] != 0)
        end = k + 1;
    }
    if (!fed) {
      feed_to((band_top_ + pass) * row_units_);
      fed = true;
    }
    const int position = start / step;
    const int count = end - start;
    out_ += {kEsc, '$', static_cast<char>(position & 0xff),
             static_cast<char>(position >> 8), kEsc, '*',
             static_cast<char>(mode_.escp_mode),
             static_cast<char>(count & 0xff), static_cast<char>(count >> 8)};
    out_.append(columns, static_cast<std::size_t>(start),
                static_cast<std::size_t>(count));
    i = end;
  }
  if (fed)
    out_ += '\r';
}

bool BitImagePage::flush_band() {
  for (int pass = 0; pass < static_cast<int>(passes_.size()); ++pass)
    print_pass(pass);
  for (std::string& columns : passes_)
    std::fill(columns.begin(), columns.end(), '\0');
  band_top_ += band_rows_;
  if (!out_.empty() && !write_(out_))
    failed_ = true;
  out_.clear();
  return !failed_;
}

bool BitImagePage::finish() {
  if (failed_)
    return false;
  // The last output row takes what is left of the client's rows; then the
  // band, its unused rows blank.
  if (summed_rows_ > 0 &&
      output_row_ < static_cast<int>(static_cast<std::int64_t>(rows_) *
                                     mode_.y_dpi / page_.y_dpi))
    emit_row(sum_, summed_rows_);
  if (!failed_ && output_row_ > band_top_)
    flush_band();
  return !failed_ && write_("\f");
}

}  // namespace zep
