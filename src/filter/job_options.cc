/*
 * Turns the copies and options arguments of a filter into a JobOptions. The copies are checked
 * first, and a bad count ends the parse before any option is read. Each option is then looked up
 * by name and matched against a table of accepted spellings, which writes straight into the
 * listing's fields. Values that do not match only add a warning, so the defaults the caller passes
 * in survive. The paper comes last, since the page is fitted to the form finally chosen.
 */
#include "filter/job_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "filter/cups_options.h"
#include "listing/form_length.h"
#include "printer/form_feeds.h"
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

// Compares without regard to case and writes *out only on a match, so after false the caller's
// earlier value still stands.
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

}  // namespace

Status parse_job_options(const std::string& copies, const std::string& options,
                         JobOptions* job, std::vector<std::string>* warnings) {
  int count = 0;
  auto [end, error] =
      std::from_chars(copies.data(), copies.data() + copies.size(), count);
  // The whole string must be the number: "2x" stops short of the end, "" and a count too large for
  // int set error, and "0" fails the last test.
  if (error != std::errc() || end != copies.data() + copies.size() ||
      count < 1)
    return Status::error("copies=" + copies + ": not a number of copies");
  job->copies = count;

  const CupsOptions parsed(options);
  auto take = [&](const char* name, const auto& choices, auto* out,
                  const char* them) {
    const std::string* value = parsed.find(name);
    // An absent option neither writes nor warns. Pitch=15 matches no row, so the pitch stays as it
    // was and one warning is added.
    if (value && !choose(value->c_str(), choices, out))
      warnings->push_back(std::string(name) + "=" + *value +
                          ": the choices are " + them +
                          "; printing as if it were not given");
  };
  ListingOptions& listing = job->listing;
  take("PageHeaders", kBoolean, &listing.page_headers, "True and False");
  take("LineNumbers", kBoolean, &listing.line_numbers, "True and False");
  // Three names write the same field, so order decides: PrintQuality, taken last, overrides the
  // other two.
  take("print-quality", kQuality, &listing.nlq, "3, 4 and 5");
  take("cupsPrintQuality", kQuality, &listing.nlq, "Draft, Normal and High");
  take("PrintQuality", kQuality, &listing.nlq, "Draft and NLQ");
  take("LeaveLastPage", kBoolean, &listing.no_final_eject, "True and False");
  take("Overflow", kOverflow, &listing.overflow, "Wrap, Truncate and Pieces");
  take("Pitch", kPitch, &listing.pitch, "10, 12, 17 and 20");
  take("SkipPerforation", kBoolean, &listing.skip_perforation,
       "True and False");
  take("InputEncoding", kEncoding, &job->encoding,
       "Auto, UTF-8, PC437 and Latin1");
  // PageSize comes second and so wins over media when both name a usable form; a bad PageSize
  // leaves the length media set.
  for (const char* name : {"media", "PageSize"}) {
    const std::string* value = parsed.find(name);
    if (!value)
      continue;
    if (int length = form_length_of(*value); length > 0) {
      listing.form_length = length;
      // Kept in step with form_length: both change together or not at all.
      listing.form_lines = FormFeeds(length).lines();
    } else {
      warnings->push_back(std::string(name) + "=" + *value +
                          ": not a form the printer can take (5 lines to 22 "
                          "inches); printing on the one before");
    }
  }
  fit_page_to_form(&listing);
  return {};
}

}  // namespace zep
