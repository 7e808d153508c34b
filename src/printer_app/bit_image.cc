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
// A blank stretch of this many bytes costs more sent as blank columns
// than as the ESC $ and ESC * that skip it.
constexpr int kWorthSkipping = 16;

// The first client row that output row `j` covers.
int first_source_row(int j, int source_dpi, int output_dpi) {
  return static_cast<int>(static_cast<std::int64_t>(j) * source_dpi /
                          output_dpi);
}

// Error diffusion's threshold is moved by up to this much (of 255), by
// place: without it the dots of light grays line up in rows, and at
// quadruple density in lines across the page.
constexpr int kThresholdNoise = 80;
// The error is kept in 1/16 of a level, the shares it is spread in.
constexpr int kErrorScale = 16;

// Text and line art are what has ink as dark as this and paper as light
// as this side by side, among the client's pixels around an output dot;
// there a dot prints where the ink covers this much of it, so that thin
// strokes stay whole rather than break into dithered dots.
constexpr std::uint32_t kNearBlack = 192;
constexpr std::uint32_t kNearWhite = 32;
constexpr std::uint32_t kStrokeInk = 64;

// The thresholds, in the error's scale, for a tile of places that repeats
// across and down: shifted a little by place, the same each time, so that
// a page prints the same bytes every time.
constexpr int kNoiseTile = 128;
using Thresholds = std::array<std::array<std::int16_t, kNoiseTile>, kNoiseTile>;

const Thresholds& thresholds() {
  static const Thresholds tile = [] {
    Thresholds t{};
    for (int y = 0; y < kNoiseTile; ++y)
      for (int x = 0; x < kNoiseTile; ++x) {
        std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9e3779b1u ^
                          static_cast<std::uint32_t>(y) * 0x85ebca77u;
        h ^= h >> 15;
        h *= 0x2c1b3c6du;
        h ^= h >> 12;
        const int noise =
            static_cast<int>(h % (2 * kThresholdNoise + 1)) - kThresholdNoise;
        t[y][x] = static_cast<std::int16_t>((127 + noise) * kErrorScale);
      }
    return t;
  }();
  return tile;
}

// One row of Floyd and Steinberg's error diffusion in one direction,
// `Step` 1 left to right, -1 back: each dot's error passed on to the dots
// not yet decided around it. A column that `line` marks (1 blank, 2 ink)
// is text or line art, thresholded already: it takes no error and gives
// none.: `Step` 1 left to right, -1 back.
template <int Step>
void diffuse(const std::uint8_t* level, const std::uint8_t* line, int columns,
             bool dense, const std::int16_t* threshold, const int* error,
             int* below, std::uint8_t* dots, std::uint8_t bit) {
  // The share passed to the next dot of the row is kept at hand: through
  // memory it would hold up every dot's decision.
  int carried = 0;
  bool previous = false;
  for (int n = 0; n < columns; ++n) {
    const int i = Step > 0 ? n : columns - 1 - n;
    bool fired;
    if (line && line[i] != 0) {
      fired = line[i] == 2 && !previous;
      carried = 0;
    } else {
      const int value = level[i] * kErrorScale + error[i] + carried;
      fired = value > threshold[i & (kNoiseTile - 1)] && !previous;
      const int e = value - (fired ? 255 * kErrorScale : 0);
      // Shifts, not divisions, and the last share what is left, so that
      // no error is lost.
      carried = e * 7 >> 4;
      const int back = e * 3 >> 4, down = e * 5 >> 4;
      below[i - Step] += back;
      below[i] += down;
      below[i + Step] += e - carried - back - down;
    }
    // A pin cannot fire in two adjacent columns at quadruple density.
    previous = dense && fired;
    if (fired)
      dots[i] |= bit;
  }
}

}  // namespace

void ErrorDiffusion::reset(int columns) {
  error_.assign(static_cast<std::size_t>(columns) + 2, 0);
  below_.assign(static_cast<std::size_t>(columns) + 2, 0);
}

// Serpentine: rows alternate in direction, so that the error does not
// drift one way down the page.
void ErrorDiffusion::row(const std::uint8_t* level, const std::uint8_t* line,
                         int columns, int y, bool dense, std::uint8_t* dots,
                         std::uint8_t bit) {
  std::fill(below_.begin(), below_.end(), 0);
  const std::int16_t* threshold =
      thresholds()[static_cast<std::size_t>(y & (kNoiseTile - 1))].data();
  if ((y & 1) == 0)
    diffuse<1>(level, line, columns, dense, threshold, error_.data() + 1,
               below_.data() + 1, dots, bit);
  else
    diffuse<-1>(level, line, columns, dense, threshold, error_.data() + 1,
                below_.data() + 1, dots, bit);
  std::swap(error_, below_);
}

// The error that ran off either end of the row brought back in at the
// other, for a pattern that repeats across.
void ErrorDiffusion::wrap(int columns) {
  error_[1] += error_[static_cast<std::size_t>(columns) + 1];
  error_[static_cast<std::size_t>(columns)] += error_[0];
  error_[0] = error_[static_cast<std::size_t>(columns) + 1] = 0;
}

namespace {

// The share of the paper the dots of `rows` cover, a pattern repeated
// across and down. Each slice of a row, in 1/1080 in, is covered by the
// dots struck in it and in the rows above whose dots reach down into it.
double pattern_cover(const BitImageMode& mode,
                     const std::vector<std::vector<std::uint8_t>>& rows) {
  const int pitch_x = 720 / mode.x_dpi, pitch_y = 1080 / mode.y_dpi;
  const int height = static_cast<int>(rows.size());
  const int width = static_cast<int>(rows[0].size());
  // The slices of a row that `reach` rows of dots cover, by reach.
  std::map<int, int> slices;
  for (int u = 0; u < pitch_y; ++u)
    if (mode.dot_height > u)
      ++slices[(mode.dot_height - u + pitch_y - 1) / pitch_y];
  std::int64_t covered = 0;
  std::vector<int> struck;
  for (const auto& [reach, count] : slices)
    for (int r = 0; r < height; ++r) {
      struck.clear();
      for (int x = 0; x < width; ++x) {
        bool any = false;
        for (int k = 0; k < reach && !any; ++k)
          any = rows[static_cast<std::size_t>(((r - k) % height + height) %
                                              height)][x];
        if (any)
          struck.push_back(x);
      }
      for (std::size_t k = 0; k < struck.size(); ++k) {
        const int next =
            k + 1 < struck.size() ? struck[k + 1] : struck[0] + width;
        covered +=
            std::int64_t{count} * std::min(mode.dot_width,
                                           (next - struck[k]) * pitch_x);
      }
    }
  return static_cast<double>(covered) /
         (static_cast<double>(width) * pitch_x * height * pitch_y);
}

// The share of the paper a flat `level` covers, diffused over a patch
// that repeats across, measured once the diffusion has settled.
double diffused_cover(const BitImageMode& mode, int level) {
  constexpr int kWidth = 192, kHeight = 128, kSettle = 32;
  ErrorDiffusion diffusion;
  diffusion.reset(kWidth);
  const std::vector<std::uint8_t> levels(kWidth,
                                         static_cast<std::uint8_t>(level));
  std::vector<std::uint8_t> dots(kWidth);
  std::vector<std::vector<std::uint8_t>> rows;
  for (int y = 0; y < kHeight; ++y) {
    std::fill(dots.begin(), dots.end(), 0);
    diffusion.row(levels.data(), nullptr, kWidth, y, mode.no_adjacent,
                  dots.data(), 1);
    diffusion.wrap(kWidth);
    if (y >= kSettle)
      rows.push_back(dots);
  }
  return pattern_cover(mode, rows);
}

// Ink wanted (0-255) to the level that covers as much paper: dots wider
// than the grid overlap, so a gray needs fewer of them than its share of
// the grid. The cover is measured every few levels, and is smooth enough
// between them to be taken as straight.
std::array<std::uint8_t, 256> tone_map(const BitImageMode& mode) {
  constexpr int kStep = 8;
  std::array<double, 256 / kStep + 1> measured{};
  for (std::size_t k = 0; k < measured.size(); ++k)
    measured[k] =
        diffused_cover(mode, std::min(255, static_cast<int>(k) * kStep));
  std::array<double, 257> cover{};
  for (int level = 0; level <= 256; ++level) {
    const int k = std::min(level / kStep, 256 / kStep - 1);
    cover[level] = measured[k] + (measured[k + 1] - measured[k]) *
                                     (level - kStep * k) / kStep;
    if (level > 0)
      cover[level] = std::max(cover[level], cover[level - 1]);
  }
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
  static std::map<std::array<int, 5>, std::array<std::uint8_t, 256>> maps;
  std::lock_guard<std::mutex> lock(mutex);
  auto [at, added] = maps.try_emplace(std::array<int, 5>{
      mode.x_dpi, mode.y_dpi, mode.dot_width, mode.dot_height,
      mode.no_adjacent ? 1 : 0});
  if (added)
    at->second = tone_map(mode);
  return at->second;
}

}  // namespace

// A 9-pin head's dots are 1/80 in wide (0.32 mm), as zep-preview draws
// them, and as tall as its pins are apart; a 24-pin head's wires are
// 0.2 mm, their dots a little wider and taller than the pins are apart.
BitImageMode bit_image_mode(int x_dpi, int y_dpi) {
  if (x_dpi >= 240) {
    BitImageMode mode{240, 216, 3};
    mode.no_adjacent = true;
    return mode;
  }
  if (x_dpi >= 120)
    return {120, y_dpi >= 216 ? 216 : 72, 1};
  return {60, 72, 0};
}

BitImageMode bit_image_mode(PrintHead head, int x_dpi, int y_dpi) {
  if (head == PrintHead::nine_pin)
    return bit_image_mode(x_dpi, y_dpi);
  BitImageMode mode{180, 180, 39};
  mode.pins = 24;
  mode.pin_dpi = 180;
  mode.feeds = kTwentyFourPinFeeds;
  mode.dot_width = 6;
  mode.dot_height = 9;
  if (x_dpi >= 360) {
    mode.x_dpi = 360;
    mode.y_dpi = y_dpi >= 360 ? 360 : 180;
    mode.escp_mode = 40;
    mode.no_adjacent = true;
  }
  return mode;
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
  for (auto* bytes :
       {&fold_low_, &fold_high_, &low_, &high_, &above_low_, &above_high_,
        &mean_, &above_mean_, &level_, &line_, &above_line_})
    bytes->assign(static_cast<std::size_t>(columns_), 0);
  std::fill(low_.begin(), low_.end(), 255);
  std::fill(above_low_.begin(), above_low_.end(), 255);
  diffusion_.reset(columns_);
  row_units_ = mode.feeds.per_inch / mode.y_dpi;
  band_rows_ = mode.pins * mode.passes();
  planes_.assign(static_cast<std::size_t>(mode.passes() * mode.column_bytes()),
                 std::string(static_cast<std::size_t>(columns_), '\0'));
  // Each column's mean by a multiply: exact, for sums below 2^14 of fewer
  // than 2^10 pixels.
  column_inverse_.resize(static_cast<std::size_t>(columns_));
  for (int i = 0; i < columns_; ++i) {
    const int begin = column_start_[i];
    const std::uint64_t pixels = static_cast<std::uint64_t>(
        std::min(page.width, std::max(begin + 1, column_start_[i + 1])) -
        begin);
    column_inverse_[i] = ((std::uint64_t{1} << 24) + pixels - 1) / pixels;
  }
  one_pixel_a_column_ = columns_ > 0;
  for (int i = 0; i < columns_; ++i)
    one_pixel_a_column_ = one_pixel_a_column_ &&
                          column_start_[i + 1] == column_start_[i] + 1 &&
                          column_start_[i + 1] <= page.width;
  density_ = cached_tone_map(mode);
}

// The client's row as ink, 0-255 averaged over each output column's
// pixels, and the lightest and darkest of them; where the head has a
// column for every pixel, the pixel itself.
void BitImagePage::fold_columns(const unsigned char* row) {
  // Raw pointers, here and below: the bytes written could otherwise alias
  // the vectors' own, and be read again at every column.
  const std::uint32_t flip = page_.ink_high ? 0 : 255;
  std::uint32_t* folded = folded_.data();
  std::uint8_t* lows = fold_low_.data();
  std::uint8_t* highs = fold_high_.data();
  const int columns = columns_;
  if (one_pixel_a_column_) {
    const unsigned char* at = row + column_start_[0];
    for (int i = 0; i < columns; ++i) {
      const std::uint32_t ink = flip ^ at[i];
      folded[i] = ink;
      lows[i] = highs[i] = static_cast<std::uint8_t>(ink);
    }
    return;
  }
  const int* start = column_start_.data();
  const std::uint64_t* inverse = column_inverse_.data();
  const int width = page_.width;
  for (int i = 0; i < columns; ++i) {
    const int begin = start[i];
    const int end = std::min(width, std::max(begin + 1, start[i + 1]));
    std::uint32_t total = 0, low = 255, high = 0;
    for (int x = begin; x < end; ++x) {
      const std::uint32_t ink = flip ^ row[x];
      total += ink;
      low = std::min(low, ink);
      high = std::max(high, ink);
    }
    folded[i] = static_cast<std::uint32_t>(total * inverse[i] >> 24);
    lows[i] = static_cast<std::uint8_t>(low);
    highs[i] = static_cast<std::uint8_t>(high);
  }
}

// This client row's pixels into the output row being summed.
void BitImagePage::add_to_sum() {
  std::uint32_t* sum = sum_.data();
  std::uint8_t* low = low_.data();
  std::uint8_t* high = high_.data();
  const std::uint32_t* folded = folded_.data();
  const std::uint8_t* fold_low = fold_low_.data();
  const std::uint8_t* fold_high = fold_high_.data();
  for (int i = 0, columns = columns_; i < columns; ++i) {
    sum[i] += folded[i];
    low[i] = std::min(low[i], fold_low[i]);
    high[i] = std::max(high[i], fold_high[i]);
  }
  ++summed_rows_;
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
  const int row_of = output_row_;
  if (summed_rows_ == 0 &&
      first_source_row(row_of, page_.y_dpi, mode_.y_dpi) == y &&
      first_source_row(row_of + 1, page_.y_dpi, mode_.y_dpi) == y + 1) {
    emit_row(folded_, 1, fold_low_, fold_high_);
    return !failed_;
  }
  add_to_sum();
  // Emit every output row whose client rows end here: one when the
  // client's rows are finer than the printer's, several when coarser.
  for (;;) {
    const int j = output_row_;
    const int first = first_source_row(j, page_.y_dpi, mode_.y_dpi);
    const int end =
        std::max(first + 1, first_source_row(j + 1, page_.y_dpi, mode_.y_dpi));
    if (end > y + 1)
      break;
    emit_row(sum_, summed_rows_);
    if (failed_)
      return false;
    std::fill(sum_.begin(), sum_.end(), 0);
    std::fill(low_.begin(), low_.end(), 255);
    std::fill(high_.begin(), high_.end(), 0);
    summed_rows_ = 0;
    if (first_source_row(j + 1, page_.y_dpi, mode_.y_dpi) > y)
      break;
    add_to_sum();
  }
  return !failed_;
}

// Text and line art, thresholded, and the rest's ink mapped to the level
// that covers as much paper, so that a gray prints as light as it was
// drawn, diffused into dots. The dots go straight into the column bytes
// of the pass that prints the row, on the pin that prints it.
void BitImagePage::emit_row(const std::vector<std::uint32_t>& sum, int rows) {
  emit_row(sum, rows, low_, high_);
}

void BitImagePage::emit_row(const std::vector<std::uint32_t>& sum, int rows,
                            const std::vector<std::uint8_t>& lows,
                            const std::vector<std::uint8_t>& highs) {
  const int j = output_row_++;
  const int in_band = j - band_top_;
  const int passes = mode_.passes();
  const int pin_of_row = in_band / passes;
  unsigned char* columns = reinterpret_cast<unsigned char*>(
      planes_[static_cast<std::size_t>((in_band % passes) *
                                           mode_.column_bytes() +
                                       pin_of_row / 8)]
          .data());
  const unsigned char pin =
      static_cast<unsigned char>(0x80 >> (pin_of_row % 8));
  // Raw pointers: the bytes written below could otherwise alias the
  // vectors' own, and be read again at every column.
  const std::uint32_t* ink = sum.data();
  const std::uint8_t* low = lows.data();
  const std::uint8_t* high = highs.data();
  std::uint8_t* mean = mean_.data();
  std::uint8_t* above_low = above_low_.data();
  std::uint8_t* above_high = above_high_.data();
  std::uint8_t* above_mean = above_mean_.data();
  std::uint8_t* line = line_.data();
  std::uint8_t* above_line = above_line_.data();
  std::uint8_t* level = level_.data();
  const std::uint8_t* density = density_.data();
  const int last = columns_ - 1;
  // The mean by a multiply: exact, for sums below 2^14 of fewer than 2^10
  // rows.
  const std::uint64_t inverse =
      ((std::uint64_t{1} << 24) + static_cast<std::uint64_t>(rows) - 1) /
      static_cast<std::uint64_t>(rows);
  std::uint8_t any = 0;
  if (rows == 1)
    for (int i = 0; i <= last; ++i)
      mean[i] = static_cast<std::uint8_t>(ink[i]);
  else
    for (int i = 0; i <= last; ++i)
      mean[i] = static_cast<std::uint8_t>(ink[i] * inverse >> 24);
  for (int i = 0; i <= last; ++i) {
    any |= high[i];
    level[i] = density[mean[i]];
  }
  // Where the pixels around a dot (its own, its neighbours' across, the
  // row's above) hold both black and white, the dot is text or line art;
  // marked first in loops the compiler makes wide, as most rows have
  // none.
  const auto edge = [&](int i, int left, int right) {
    const std::uint8_t lightest = std::min(std::min(low[left], low[i]),
                                           std::min(low[right], above_low[i]));
    const std::uint8_t darkest = std::max(std::max(high[left], high[i]),
                                          std::max(high[right], above_high[i]));
    return static_cast<std::uint8_t>((darkest >= kNearBlack) &
                                     (lightest <= kNearWhite));
  };
  line[0] = edge(0, 0, std::min(1, last));
  std::uint8_t edges = line[0];
  for (int i = 1; i < last; ++i) {
    line[i] = edge(i, i - 1, i + 1);
    edges |= line[i];
  }
  if (last > 0) {
    line[last] = edge(last, last - 1, last);
    edges |= line[last];
  }
  for (int i = 0; edges != 0 && i <= last; ++i) {
    if (line[i] == 0)
      continue;
    // A stroke thinner than a dot, between two columns or two rows,
    // prints in one of them: the one it covers more of, or the later.
    const int left = i > 0 ? i - 1 : 0, right = i < last ? i + 1 : last;
    const bool black = high[i] >= kNearBlack;
    const bool upright =
        black && mean[i] >= mean[left] && (i == last || mean[i] > mean[right]);
    const bool across = black && above_line[i] != 2 &&
                        above_mean[i] >= kStrokeInk / 2 &&
                        mean[i] >= above_mean[i];
    line[i] = mean[i] >= kStrokeInk || upright || across ? 2 : 1;
  }
  const auto count = static_cast<std::size_t>(last + 1);
  std::copy_n(low, count, above_low);
  std::copy_n(high, count, above_high);
  std::copy_n(mean, count, above_mean);
  std::copy_n(line, count, above_line);
  // A row of white paper takes no dots, nor any error from above.
  if (any == 0)
    diffusion_.reset(columns_);
  else
    diffusion_.row(level, line, columns_, j, mode_.no_adjacent, columns,
                   pin);
  if (output_row_ - band_top_ == band_rows_)
    flush_band();
}

void BitImagePage::feed_to(int position) {
  out_ += paper_feeds(position - position_, mode_.feeds);
  position_ = std::max(position_, position);
}

// One pass of the head over the band: its column bytes, top pin the high
// bit of the first. Blank stretches are not sent: the head moves past them
// with ESC $, in 1/60 in from the left margin, so a run starts at a column
// that 1/60 in divides.
void BitImagePage::print_pass(int pass) {
  const int bytes = mode_.column_bytes();
  const std::string* planes = &planes_[static_cast<std::size_t>(pass * bytes)];
  const auto blank = [planes, bytes](int i) {
    for (int k = 0; k < bytes; ++k)
      if (planes[k][static_cast<std::size_t>(i)] != 0)
        return false;
    return true;
  };
  const int step = mode_.x_dpi / 60;  // columns of 1/60 in
  const int worth = std::max(kWorthSkipping / bytes, step + 3);
  bool fed = false;
  for (int i = 0; i < columns_;) {
    if (blank(i)) {
      ++i;
      continue;
    }
    const int start = i / step * step;
    int end = i + 1, blanks = 0;
    for (int k = i + 1; k < columns_ && blanks < worth; ++k) {
      blanks = blank(k) ? blanks + 1 : 0;
      if (blanks == 0)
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
    if (bytes == 1) {
      out_.append(planes[0], static_cast<std::size_t>(start),
                  static_cast<std::size_t>(count));
    } else {
      for (int c = start; c < end; ++c)
        for (int k = 0; k < bytes; ++k)
          out_ += planes[k][static_cast<std::size_t>(c)];
    }
    i = end;
  }
  if (fed)
    out_ += '\r';
}

bool BitImagePage::flush_band() {
  for (int pass = 0; pass < mode_.passes(); ++pass)
    print_pass(pass);
  for (std::string& plane : planes_)
    std::fill(plane.begin(), plane.end(), '\0');
  band_top_ += band_rows_;
  if (!out_.empty() && !write_(out_))
    failed_ = true;
  out_.clear();
  return !failed_;
}

bool BitImagePage::finish() {
  return finish([](int) { return std::string("\f"); });
}

bool BitImagePage::finish(const FormEnd& form_end) {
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
  return !failed_ && write_(form_end(position_));
}

}  // namespace zep
