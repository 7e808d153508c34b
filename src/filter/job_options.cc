#include "filter/job_options.h"

#include <cups/cups.h>

#include <charconv>
#include <string_view>

namespace zep {
namespace {

// Equal but for the case of ASCII letters.
bool same(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i]))
      return false;
  return true;
}

// A True/False choice: also yes/no, on/off, 1/0, as CUPS takes booleans.
Status boolean(const char* name, const char* value, bool* out) {
  for (const char* yes : {"true", "yes", "on", "1"})
    if (same(value, yes)) {
      *out = true;
      return {};
    }
  for (const char* no : {"false", "no", "off", "0"})
    if (same(value, no)) {
      *out = false;
      return {};
    }
  return Status::error(std::string(name) + "=" + value +
                       ": the choices are True and False");
}

Status quality(const char* name, const char* value, bool* nlq) {
  if (same(value, "draft") || same(value, "3")) {
    *nlq = false;
    return {};
  }
  if (same(value, "nlq") || same(value, "4") || same(value, "5")) {
    *nlq = true;
    return {};
  }
  return Status::error(std::string(name) + "=" + value +
                       ": the choices are Draft and NLQ");
}

}  // namespace

Status parse_job_options(const std::string& copies, const std::string& options,
                         JobOptions* job) {
  int count = 0;
  auto [end, error] =
      std::from_chars(copies.data(), copies.data() + copies.size(), count);
  if (error != std::errc() || end != copies.data() + copies.size() ||
      count < 1)
    return Status::error("copies=" + copies + ": not a number of copies");
  job->copies = count;

  cups_option_t* parsed = nullptr;
  int parsed_count = ::cupsParseOptions(options.c_str(), 0, &parsed);
  ListingOptions& listing = job->listing;
  Status status;
  auto option = [&](const char* name) {
    return ::cupsGetOption(name, parsed_count, parsed);
  };
  if (const char* v = option("PageHeaders"); v && status.ok())
    status = boolean("PageHeaders", v, &listing.page_headers);
  if (const char* v = option("LineNumbers"); v && status.ok())
    status = boolean("LineNumbers", v, &listing.line_numbers);
  if (const char* v = option("print-quality"); v && status.ok())
    status = quality("print-quality", v, &listing.nlq);
  if (const char* v = option("PrintQuality"); v && status.ok())
    status = quality("PrintQuality", v, &listing.nlq);
  if (const char* v = option("LeaveLastPage"); v && status.ok())
    status = boolean("LeaveLastPage", v, &listing.no_final_eject);
  ::cupsFreeOptions(parsed_count, parsed);
  return status;
}

}  // namespace zep
