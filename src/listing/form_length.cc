#include "listing/form_length.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "util/ascii_case.h"

namespace zep {
namespace {

// The forms by name, in lines of 1/6 inch and in 1/100 mm.
struct NamedForm {
  std::string_view name;
  int lines;
  int length;
};
constexpr NamedForm kForms[] = {
    {"letter", 66, 27940},
    {"na_letter_8.5x11in", 66, 27940},
    {"fanfoldgerman", 72, 30480},
    {"a4", 70, 29700},
    {"iso_a4_210x297mm", 70, 29700},
    {"legal", 84, 35560},
    {"na_legal_8.5x14in", 84, 35560},
    {"statementrotated", 33, 13970},
};

// The height of a size given as "WxH" and a unit (in, mm, cm, pt; points
// when there is none), in inches: the end of Custom.8.5x12in and of PWG
// names such as custom_form_8.5x12in.
double height_inches(std::string_view size) {
  std::size_t x = size.rfind('x');
  if (x == std::string_view::npos)
    return 0;
  std::string_view rest = size.substr(x + 1);
  double height = 0;
  auto [end, error] =
      std::from_chars(rest.data(), rest.data() + rest.size(), height);
  if (error != std::errc())
    return 0;
  std::string_view unit(
      end, static_cast<std::size_t>(rest.data() + rest.size() - end));
  if (unit == "in")
    return height;
  if (unit == "mm")
    return height / 25.4;
  if (unit == "cm")
    return height / 2.54;
  if (unit.empty() || unit == "pt")
    return height / 72;
  return 0;
}

// The first word of `media` that names a form the printer can take: media
// may list more than the size ("na_letter_8.5x11in,tractor").
NamedForm form_of(const std::string& media) {
  std::string_view rest = media;
  while (!rest.empty()) {
    std::string_view word = rest.substr(0, rest.find(','));
    rest.remove_prefix(std::min(rest.size(), word.size() + 1));
    for (const NamedForm& form : kForms)
      if (same_ignoring_case(word, form.name))
        return form;
    const double inches = height_inches(word);
    if (int lines = form_lines_of_inches(inches); lines > 0)
      return {word, lines, static_cast<int>(std::lround(inches * 2540))};
  }
  return {};
}

}  // namespace

int form_lines_of_inches(double inches) {
  const int lines = static_cast<int>(std::lround(inches * 6));
  if (inches > 0 && inches <= kMostFormInches && lines >= kFewestFormLines &&
      lines <= kMostFormLines)
    return lines;
  return 0;
}

void fit_page_to_form(ListingOptions* listing) {
  const bool skip = listing->skip_perforation &&
                    listing->form_lines >= kFewestSkippedFormLines;
  listing->top_lines = skip ? kPerforationSkipLines : 0;
  listing->page_length =
      listing->form_lines - (skip ? 2 * kPerforationSkipLines : 2);
}

int form_lines_of(const std::string& media) {
  return form_of(media).lines;
}

int form_length_of(const std::string& media) {
  return form_of(media).length;
}

}  // namespace zep
