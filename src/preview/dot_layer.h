#ifndef ZEP_PREVIEW_DOT_LAYER_H_
#define ZEP_PREVIEW_DOT_LAYER_H_

// The dots that pins of one spacing struck on a form, as a 1-bit bitmap on
// the grid every density and line spacing falls on: across in 1/720 inch,
// the 8-inch line; down in 1/1080 inch. A row holds words only once a dot
// falls in it, so a form of text costs nothing and one dense with graphics
// at most the whole grid, however often its dots are struck again.

#include <cstdint>
#include <vector>

namespace zep::preview {

inline constexpr int kDotUnits = 720;   // across
inline constexpr int kPinUnits = 1080;  // down
inline constexpr int kDotColumns = 8 * kDotUnits;

class DotLayer {
 public:
  explicit DotLayer(int pin_pitch) : pin_pitch_(pin_pitch) {}

  // 1/1080 inch between the pins that struck these dots: 15 on a 9-pin
  // head, 6 and 3 on the later 24- and 48-pin ones.
  int pin_pitch() const { return pin_pitch_; }

  // A dot whose top is `row` from the top of the form, `x` from the left
  // end of the line; one past the line falls off it.
  void set(int x, int row);
  // A head's column: `pins` pins `pitch` rows apart from `top` down, bit
  // pins-1 of `fired` the top one.
  void strike(int x, int top, int pitch, int pins, std::uint64_t fired);
  bool has(int x, int row) const;

  // One past the last row that ever held a dot, and a row's words: bit
  // x % 64 of word x / 64; an empty row has none.
  int rows() const { return static_cast<int>(rows_.size()); }
  const std::vector<std::uint64_t>& row(int r) const { return rows_[r]; }
  bool empty() const { return rows_.empty(); }

  // The rows from `first` on, taken off this layer into a new one in
  // which `first` is row 0.
  DotLayer split_at(int first);

  bool operator==(const DotLayer&) const = default;

 private:
  int pin_pitch_;
  std::vector<std::vector<std::uint64_t>> rows_;
};

}  // namespace zep::preview

#endif  // ZEP_PREVIEW_DOT_LAYER_H_
