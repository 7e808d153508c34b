/*
 * Stores, looks up and splits off struck dots in rows of 64-bit words. Rows are added as dots
 * reach them and get their words with their first dot; strike() and split_at() end by trimming
 * empty rows, which the defaulted comparison relies on.
 */
#include "preview/dot_layer.h"

#include <algorithm>
#include <iterator>

namespace zep::preview {

namespace {
constexpr std::size_t kWords = kDotColumns / 64;
}

void DotLayer::strike(int x, int top, int pitch, int pins,
                      std::uint64_t fired) {
  if (x < 0 || x >= kDotColumns || top < 0 || fired == 0)
    return;
  // The lowest pin's row: nine pins 15 apart from row 0 end at row 120, so 121 rows are needed.
  const std::size_t bottom = static_cast<std::size_t>(top) +
                             static_cast<std::size_t>(pins - 1) * pitch;
  if (bottom >= rows_.size())
    rows_.resize(bottom + 1);
  const std::uint64_t bit = std::uint64_t{1} << (x % 64);
  for (int pin = 0; pin < pins; ++pin) {
    // Pin 0 is the top one: of nine pins it is bit 8.
    if ((fired >> (pins - 1 - pin) & 1) == 0)
      continue;
    std::vector<std::uint64_t>& words = rows_[top + pin * pitch];
    if (words.empty())
      words.resize(kWords);
    words[x / 64] |= bit;
  }
  // The rows past the lowest pin fired hold nothing: trim them, so that
  // equal dots give equal layers.
  while (!rows_.empty() && rows_.back().empty())
    rows_.pop_back();
}

bool DotLayer::has(int x, int row) const {
  if (x < 0 || x >= kDotColumns || row < 0 || row >= rows())
    return false;
  const std::vector<std::uint64_t>& words = rows_[row];
  return !words.empty() && (words[x / 64] >> (x % 64) & 1);
}

DotLayer DotLayer::split_at(int first) {
  DotLayer below(pin_pitch_);
  if (first < 0 || first >= rows())
    return below;
  below.rows_.assign(std::make_move_iterator(rows_.begin() + first),
                     std::make_move_iterator(rows_.end()));
  // Drops the rows whose words were just moved out.
  rows_.resize(first);
  // Trailing empty rows would make two equal layers compare unequal.
  while (!rows_.empty() && rows_.back().empty())
    rows_.pop_back();
  while (!below.rows_.empty() && below.rows_.back().empty())
    below.rows_.pop_back();
  return below;
}

}  // namespace zep::preview
