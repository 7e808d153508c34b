#include "filter/job_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "filter/cups_options.h"
#include "util/ascii_case.h"

namespace zep {
namespace {

// One option's choices: the names a value may have, each with what it
// sets; the first row's choice is what a warning falls back on when no
// default is given.
template <typename T>
struct Choice {
  std::vector<std::string_view> names;
  T value;
};

template <typename T>
bool choose(std::string_view value, const std::vector<Choice<T>>& choices,
            T* out) {
  for (const Choice<T>& choice : choices)
    for (std::string_view name : choice.names)
      if (same_ignoring_case(value, name)) {
        *out = choice.value;
        return true;
      }
  return false;
}

// As CUPS takes booleans: also yes/no, on/off, 1/0.
const std::vector<Choice<bool>> kBoolean = {
    {{"true", "yes", "on", "1"}, true}, {{"false", "no", "off", "0"}, false}};
const std::vector<Choice<bool>> kQuality = {
    {{"draft", "3"}, false}, {{"nlq", "4", "5", "normal", "high"}, true}};
const std::vector<Choice<Overflow>> kOverflow = {
    {{"wrap"}, Overflow::wrap},
    {{"truncate"}, Overflow::truncate},
    {{"pieces"}, Overflow::pieces}};
const std::vector<Choice<Pitch>> kPitch = {
    {{"10"}, Pitch::pica},
    {{"12"}, Pitch::elite},
    {{"17"}, Pitch::condensed_pica},
    {{"20"}, Pitch::condensed_elite}};
const std::vector<Choice<InputEncoding>> kEncoding = {
    {{"auto"}, InputEncoding::detect},
    {{"utf-8", "utf8"}, InputEncoding::utf8},
    {{"pc437", "cp437", "ibm437"}, InputEncoding::pc437},
    {{"latin1", "iso-8859-1", "windows-1252"}, InputEncoding::latin1}};

// A page needs room for the perforation's two lines, a header's two and
// a line of text.
constexpr int kFewestFormLines = 5;

// The forms by name, in lines of 1/6 inch.
struct NamedForm {
  std::string_view name;
  int lines;
};
constexpr NamedForm kForms[] = {
    {"letter", 66},  {"na_letter_8.5x11in", 66}, {"fanfoldgerman", 72},
    {"a4", 70},      {"iso_a4_210x297mm", 70},   {"legal", 84},
    {"na_legal_8.5x14in", 84}, {"statementrotated", 33},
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
  std::string_view unit(end, static_cast<std::size_t>(rest.data() +
                                                      rest.size() - end));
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

}  // namespace

int form_lines_of(const std::string& media) {
  // media may list more than the size: "na_letter_8.5x11in,tractor".
  std::string_view rest = media;
  while (!rest.empty()) {
    std::string_view word = rest.substr(0, rest.find(','));
    rest.remove_prefix(std::min(rest.size(), word.size() + 1));
    for (const NamedForm& form : kForms)
      if (same_ignoring_case(word, form.name))
        return form.lines;
    double inches = height_inches(word);
    int lines = static_cast<int>(std::lround(inches * 6));
    if (inches > 0 && inches <= 22 && lines >= kFewestFormLines &&
        lines <= 127)
      return lines;
  }
  return 0;
}

JobOptions::JobOptions() {
  listing.overflow = Overflow::wrap;
  listing.page_length = listing.form_lines - 2;
}

Status parse_job_options(const std::string& copies, const std::string& options,
                         JobOptions* job, std::vector<std::string>* warnings) {
  int count = 0;
  auto [end, error] =
      std::from_chars(copies.data(), copies.data() + copies.size(), count);
  if (error != std::errc() || end != copies.data() + copies.size() ||
      count < 1)
    return Status::error("copies=" + copies + ": not a number of copies");
  job->copies = count;

  const CupsOptions parsed(options);
  auto take = [&](const char* name, const auto& choices, auto* out,
                  const char* them) {
    const std::string* value = parsed.find(name);
    if (value && !choose(value->c_str(), choices, out))
      warnings->push_back(std::string(name) + "=" + *value +
                          ": the choices are " + them +
                          "; printing as if it were not given");
  };
  ListingOptions& listing = job->listing;
  take("PageHeaders", kBoolean, &listing.page_headers, "True and False");
  take("LineNumbers", kBoolean, &listing.line_numbers, "True and False");
  take("print-quality", kQuality, &listing.nlq, "3, 4 and 5");
  take("cupsPrintQuality", kQuality, &listing.nlq, "Draft, Normal and High");
  take("PrintQuality", kQuality, &listing.nlq, "Draft and NLQ");
  take("LeaveLastPage", kBoolean, &listing.no_final_eject, "True and False");
  take("Overflow", kOverflow, &listing.overflow, "Wrap, Truncate and Pieces");
  take("Pitch", kPitch, &listing.pitch, "10, 12, 17 and 20");
  take("InputEncoding", kEncoding, &job->encoding,
       "Auto, UTF-8, PC437 and Latin1");
  for (const char* name : {"media", "PageSize"}) {
    const std::string* value = parsed.find(name);
    if (!value)
      continue;
    if (int lines = form_lines_of(*value); lines > 0)
      listing.form_lines = lines;
    else
      warnings->push_back(std::string(name) + "=" + *value +
                          ": not a form the printer can take (5 to 127 "
                          "lines, at most 22 inches); printing on the one "
                          "before");
  }
  listing.page_length = listing.form_lines - 2;
  return {};
}

}  // namespace zep
