/*
 * Reads a timestamp strictly and words the reason for a refusal; the second function relies on the
 * first having refused the text.
 */
#include "util/source_date_epoch.h"

#include <charconv>

namespace zep {
namespace {

// Beyond this a four-digit year no longer holds; localtime would fail.
constexpr std::int64_t kLastSecondOfYear9999 = 253402300799;

}  // namespace

std::optional<std::int64_t> parse_source_date_epoch(std::string_view text) {
  // from_chars would accept a minus sign, so "-5" has to stop here.
  if (text.empty() || text.front() < '0' || text.front() > '9')
    return std::nullopt;
  std::int64_t seconds = 0;
  auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), seconds);
  // "12x" leaves end before the x; too many digits for 64 bits set error.
  if (error != std::errc() || end != text.data() + text.size() ||
      seconds > kLastSecondOfYear9999)
    return std::nullopt;
  return seconds;
}

std::string source_date_epoch_problem(std::string_view text) {
  auto digits_only = [](std::string_view digits) {
    return !digits.empty() &&
           digits.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (text.starts_with('-') && digits_only(text.substr(1)))
    return "a negative number of seconds";
  // Digits alone can only have been refused for their size.
  if (digits_only(text))
    return "past the end of the year 9999";
  return "not a whole number of seconds";
}

}  // namespace zep
