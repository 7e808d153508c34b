#include "printer/form_feeds.h"

#include <algorithm>

namespace zep {
namespace {

constexpr std::int64_t kHmmPerInch = 2540;
constexpr std::int64_t kShortest = kHmmPerInch;
constexpr std::int64_t kLongest = 22 * kHmmPerInch;
constexpr int kMostLines = 127;  // ESC C n's n

// `hmm` in units of 1/`per_inch` in, to the nearest.
std::int64_t units_of(std::int64_t hmm, std::int64_t per_inch) {
  return (hmm * per_inch * 2 + kHmmPerInch) / (2 * kHmmPerInch);
}

// Whether `hmm` is `units` of 1/`per_inch` in to within 1/100 mm: PWG
// sizes are given in 1/100 mm, rounded.
bool whole_units(std::int64_t hmm, std::int64_t units, std::int64_t per_inch) {
  const std::int64_t back = units * kHmmPerInch;
  const std::int64_t error = hmm * per_inch - back;
  return error <= per_inch && error >= -per_inch;
}

}  // namespace

FormFeeds::FormFeeds(int length_hmm, std::int64_t first_form, FeedUnits units)
    : length_hmm_(std::clamp<std::int64_t>(length_hmm, kShortest, kLongest)),
      units_(units),
      first_(std::max<std::int64_t>(first_form, 0)) {
  // Whole lines and inches are told in the 9-pin printer's 1/216 in, so
  // that every printer holds the same forms by ESC C.
  const std::int64_t fine = units_of(length_hmm_, kFeedUnitsPerInch);
  const bool whole = whole_units(length_hmm_, fine, kFeedUnitsPerInch);
  if (whole && fine % kLineUnits == 0 && fine / kLineUnits <= kMostLines) {
    mode_ = Mode::lines;
    count_ = static_cast<int>(fine / kLineUnits);
  } else if (whole && fine % kFeedUnitsPerInch == 0) {
    mode_ = Mode::inches;
    in_inches_ = true;
    count_ = static_cast<int>(fine / kFeedUnitsPerInch);
  } else {
    // The printer's form a little longer than the real one, so that its
    // own end never comes before the feeds reach the next top.
    const std::int64_t lines = (fine + kLineUnits - 1) / kLineUnits;
    if (lines <= kMostLines) {
      count_ = static_cast<int>(lines);
    } else {
      in_inches_ = true;
      count_ =
          static_cast<int>((fine + kFeedUnitsPerInch - 1) / kFeedUnitsPerInch);
    }
  }
}

int FormFeeds::lines() const {
  // A size given in whole millimetres (279 for Letter's 279.4) is the
  // lines it nearly is; else the lines that fit.
  const std::int64_t units = units_of(length_hmm_, kFeedUnitsPerInch);
  const std::int64_t nearest = (units + kLineUnits / 2) / kLineUnits;
  const std::int64_t off = units - nearest * kLineUnits;
  if (off >= -kLineUnits / 6 && off <= kLineUnits / 6)
    return static_cast<int>(nearest);
  return static_cast<int>(units / kLineUnits);
}

std::string FormFeeds::setup() const {
  if (in_inches_)
    return {'\x1b', 'C', '\0', static_cast<char>(count_)};
  return {'\x1b', 'C', static_cast<char>(count_)};
}

// From the run's first top, so that a job that goes on with a run ends its
// forms where one job of them all would have.
std::int64_t FormFeeds::top_of(std::int64_t form) const {
  const auto run_top = [this](std::int64_t k) {
    return (k * length_hmm_ * units_.per_inch * 2 + kHmmPerInch) /
           (2 * kHmmPerInch);
  };
  return run_top(first_ + form) - run_top(first_);
}

std::string FormFeeds::end_form(std::int64_t used) {
  ++ended_;
  if (mode_ != Mode::feeds)
    return "\f";
  const std::int64_t length = top_of(ended_) - top_of(ended_ - 1);
  return paper_feeds(length - std::clamp<std::int64_t>(used, 0, length),
                     units_) +
         setup();
}

std::string paper_feeds(std::int64_t units, FeedUnits feed) {
  std::string out;
  std::int64_t feeds = units > 0 ? units / feed.steps_a_feed : 0;
  for (; feeds > 0; feeds -= 255)
    out += {'\x1b', 'J', static_cast<char>(std::min<std::int64_t>(feeds, 255))};
  if (units > 0 && units % feed.steps_a_feed != 0)
    out += {'\x1b', '(', 'v', '\x02', '\0',
            static_cast<char>(units % feed.steps_a_feed), '\0'};
  return out;
}

}  // namespace zep
