#ifndef ZEP_PRINTER_FORM_FEEDS_H_
#define ZEP_PRINTER_FORM_FEEDS_H_

#include <cstdint>
#include <string>

namespace zep {

// ESC J's unit on a 9-pin printer, and the line spacing a job keeps (ESC 2,
// the printer's own after a reset) in it.
inline constexpr int kFeedUnitsPerInch = 216;
inline constexpr int kLineUnits = kFeedUnitsPerInch / 6;

// How finely a printer moves its paper: the finest step, and how many of
// them ESC J n moves a unit of n. A 9-pin printer feeds in 1/216 in; a
// 24-pin one takes ESC J in 1/180 in, and the 1/360 in between by ESC ( v
// in its default unit.
struct FeedUnits {
  int per_inch = kFeedUnitsPerInch;
  int steps_a_feed = 1;  // of per_inch, for each unit of ESC J's n
  int line() const { return per_inch / 6; }
  bool operator==(const FeedUnits&) const = default;
};
inline constexpr FeedUnits kNinePinFeeds{kFeedUnitsPerInch, 1};
inline constexpr FeedUnits kTwentyFourPinFeeds{360, 2};

// How a job's forms end, each exactly at the next form's top. A form of
// whole lines at 1/6 in is set with ESC C n and one of whole inches with
// ESC C NUL n; the printer's form feed then ends it. Any other length (A4,
// most custom sizes) the printer cannot hold, so each form ends with ESC J
// feeds to the next form's top, reckoned from the job's first top so that
// the rounding to 1/216 in never adds up, and ESC C then makes that the
// top of form again, for the printer's own form feed and tear-off. Lengths
// are in 1/100 mm, as IPP gives them; places on the paper in the
// printer's finest feed (FeedUnits).
class FormFeeds {
 public:
  enum class Mode { lines, inches, feeds };
  // A length beyond 1 to 22 inches is taken as the nearest of them. The
  // job's first form is the `first_form`-th of a run of forms of this
  // length that earlier jobs began, whose tops it keeps to.
  explicit FormFeeds(int length_hmm, std::int64_t first_form = 0,
                     FeedUnits units = kNinePinFeeds);

  Mode mode() const { return mode_; }
  // The form's length in whole lines at 1/6 in: the rows a listing may put
  // on it.
  int lines() const;
  // What sets the printer's form length, the current line its top.
  std::string setup() const;
  // What takes the paper from `used` (units() below this form's top) to
  // the next form's top; counts the form.
  std::string end_form(std::int64_t used);
  // The top of the job's form `form` (0 the first), in units() below the
  // first.
  std::int64_t top_of(std::int64_t form) const;
  std::int64_t forms_ended() const { return ended_; }
  int length() const { return static_cast<int>(length_hmm_); }
  // The forms of the run so far, the job's included.
  std::int64_t run_forms() const { return first_ + ended_; }
  FeedUnits units() const { return units_; }

 private:
  std::int64_t length_hmm_;
  FeedUnits units_;
  Mode mode_ = Mode::feeds;
  int count_ = 0;  // n of ESC C n, or of ESC C NUL n
  bool in_inches_ = false;
  std::int64_t first_ = 0;
  std::int64_t ended_ = 0;
};

// ESC J feeds that move the paper `units` of the printer's finest feed
// (none when it is not positive), n 255 at most each; on a 24-pin printer
// an odd 1/360 in is ESC ( v's.
std::string paper_feeds(std::int64_t units, FeedUnits feed = kNinePinFeeds);

}  // namespace zep

#endif  // ZEP_PRINTER_FORM_FEEDS_H_
