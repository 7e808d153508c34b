/*
 * Carries the listing's settings between IPP and ListingOptions, driven by one table of options.
 * add_vendor_options announces each entry with its default and choices; for a job,
 * add_printer_defaults first fills in what the job left out, then job_options_of checks the values
 * and applies them, so the printer's defaults count only if the two run in that order. The web
 * page's wording sits in a table of its own, tied to the options only by matching names.
 */
#include "printer_app/vendor_options.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "listing/form_length.h"
#include "printer/form_feeds.h"

namespace zep {
namespace {

// Decides both the IPP type an option is announced with and how acceptable() checks a value.
enum class Syntax { boolean, keyword, integer };

// One row of the table. A new row is announced, defaulted and checked by the loops below without
// further code; only its labels must be added by hand.
struct VendorOption {
  const char* ipp_name;
  // Sets the listing's setting from one of the option's choices.
  void (*apply)(std::string_view value, ListingOptions* listing);
  Syntax syntax;
  // Only announced to clients. When a job has no value at all, job_options_of does not apply this
  // one: the listing keeps what it was constructed with, so the two should agree.
  const char* default_value;
  std::vector<const char*> choices;  // keywords or integers
};

// Built on the first call and kept for the life of the program, so pointers to its strings may be
// handed out.
const std::vector<VendorOption>& vendor_options() {
  static const std::vector<VendorOption> options = {
      {"zep-page-headers",
       [](std::string_view v, ListingOptions* l) {
         l->page_headers = v == "true";
       },
       Syntax::boolean, "false", {}},
      {"zep-line-numbers",
       [](std::string_view v, ListingOptions* l) {
         l->line_numbers = v == "true";
       },
       Syntax::boolean, "false", {}},
      {"zep-leave-last-page",
       [](std::string_view v, ListingOptions* l) {
         l->no_final_eject = v == "true";
       },
       Syntax::boolean, "false", {}},
      {"zep-overflow",
       [](std::string_view v, ListingOptions* l) {
         // The last arm needs no test of its own: acceptable() has let through only the listed
         // choices, so what is left is "wrap". A choice added to the list without an arm here
         // would silently wrap.
         l->overflow = v == "pieces"     ? Overflow::pieces
                       : v == "truncate" ? Overflow::truncate
                                         : Overflow::wrap;
       },
       Syntax::keyword, "wrap", {"wrap", "truncate", "pieces"}},
      {"zep-pitch",
       [](std::string_view v, ListingOptions* l) {
         // The same pattern: "17" gives condensed_pica, and the remaining choice, "12", falls to
         // elite.
         l->pitch = v == "10"   ? Pitch::pica
                    : v == "17" ? Pitch::condensed_pica
                    : v == "20" ? Pitch::condensed_elite
                                : Pitch::elite;
       },
       Syntax::integer, "12", {"10", "12", "17", "20"}},
      {"zep-skip-perforation",
       [](std::string_view v, ListingOptions* l) {
         l->skip_perforation = v == "true";
       },
       Syntax::boolean, "false", {}},
      // The PDF route's, read there (pdf_text_job.h): no listing setting.
      {"zep-pdf-text", [](std::string_view, ListingOptions*) {},
       Syntax::keyword, "auto", {"auto", "never"}},
  };
  return options;
}

void add_attributes(const VendorOption& option, ipp_t* attrs) {
  const std::string name = option.ipp_name;
  const std::string supported = name + "-supported";
  const std::string default_name = name + "-default";
  switch (option.syntax) {
    case Syntax::boolean:
      ippAddBoolean(attrs, IPP_TAG_PRINTER, default_name.c_str(),
                    std::strcmp(option.default_value, "true") == 0);
      ippAddBoolean(attrs, IPP_TAG_PRINTER, supported.c_str(), 1);
      break;
    case Syntax::keyword:
      ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD,
                   default_name.c_str(), nullptr, option.default_value);
      ippAddStrings(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, supported.c_str(),
                    static_cast<int>(option.choices.size()), nullptr,
                    option.choices.data());
      break;
    case Syntax::integer: {
      // The choices are kept as text so that a job's value can be compared with them directly; IPP
      // wants numbers, so "10", "12", "17", "20" go out as 10, 12, 17, 20. atoi gives 0 for text
      // that is no number, so an integer option's choices must be digits.
      std::vector<int> values;
      for (const char* choice : option.choices)
        values.push_back(std::atoi(choice));
      ippAddInteger(attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER,
                    default_name.c_str(), std::atoi(option.default_value));
      ippAddIntegers(attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER,
                     supported.c_str(), static_cast<int>(values.size()),
                     values.data());
      break;
    }
  }
}

// The settings and a keyword setting's values as the web page names them,
// in the PPD's words ("NAME" and "NAME.KEYWORD", as PAPPL looks them up),
// and the forms PWG has no name of its own for, or a plainer one.
constexpr std::pair<const char*, const char*> kLabels[] = {
    {"zep-page-headers", "Page headers (name, date and page number)"},
    {"zep-line-numbers", "Line numbers"},
    {"zep-leave-last-page", "Leave the last page in (no final form feed)"},
    {"zep-overflow", "Long lines"},
    {"zep-overflow.wrap", "Wrap onto the next rows"},
    {"zep-overflow.truncate", "Cut at the margin"},
    {"zep-overflow.pieces", "As zep lists them"},
    {"zep-pitch", "Pitch (characters per inch)"},
    {"zep-skip-perforation",
     "Skip over the perforation (1/2 in blank above and below it)"},
    {"zep-pdf-text", "PDF text in the printer's own characters"},
    {"zep-pdf-text.auto", "Where a page is text the printer has"},
    {"zep-pdf-text.never", "Never: every page as a picture"},
    {"media.na_letter_8.5x11in", "Letter or US fan-fold 8.5 x 11 in"},
    {"media.na_fanfold-eur_8.5x12in", "European fan-fold 8.5 x 12 in"},
    {"media.oe_half-form_8.5x5.5in", "Half form 8.5 x 5.5 in"},
    {"media.oe_invoice_8.5x3in", "Invoice 8.5 x 3 in"},
    {"media.oe_invoice_8.5x3.5in", "Invoice 8.5 x 3.5 in"},
    {"media.oe_invoice_8.5x4in", "Invoice 8.5 x 4 in"},
    {"media.oe_invoice_8.5x6in", "Invoice 8.5 x 6 in"},
    {"media.oe_invoice_8.5x7in", "Invoice 8.5 x 7 in"},
    {"media.oe_statement_8.5x8.5in", "Statement 8.5 x 8.5 in"},
    {"media.oe_label_3.5x1in", "Labels 3.5 x 15/16 in, 1 in apart"},
    {"media.oe_label_4x1.5in",
     "Labels 4 x 1 7/16 in, 1.5 in apart"},
};

// A value as an IPP client may send it ("true", "pieces", "17") is kept
// only when it is one of the option's; else the filter's default stands.
bool acceptable(const VendorOption& option, std::string_view value) {
  // Booleans have an empty choices list, so without this case every value of theirs would be
  // refused. Comparison is by exact text: "012" is not "12".
  if (option.syntax == Syntax::boolean)
    return value == "true" || value == "false";
  for (const char* choice : option.choices)
    if (value == choice)
      return true;
  return false;
}

}  // namespace

void add_vendor_options(pappl_pr_driver_data_t* data, ipp_t** attrs) {
  // A set the caller already has is added to; a new one is left in *attrs for the caller to own.
  if (!*attrs)
    *attrs = ippNew();
  data->num_vendor = 0;
  for (const VendorOption& option : vendor_options()) {
    // Stores the pointer, not a copy; it points to a string literal, which outlives the driver
    // data.
    data->vendor[data->num_vendor++] = option.ipp_name;
    add_attributes(option, *attrs);
  }
}

void add_printer_defaults(ipp_t* driver_attributes,
                          pappl_pr_options_t* options) {
  for (const VendorOption& option : vendor_options()) {
    // The job's own value wins, even one that job_options_of will later refuse with a warning.
    if (cupsGetOption(option.ipp_name, options->num_vendor, options->vendor))
      continue;
    const std::string name = std::string(option.ipp_name) + "-default";
    // IPP_TAG_ZERO matches a value of any type, as the options are booleans, keywords and
    // integers.
    ipp_attribute_t* value =
        ippFindAttribute(driver_attributes, name.c_str(), IPP_TAG_ZERO);
    char text[256];
    // The attribute is written out as text, a boolean as "true" or "false" and an integer as its
    // digits, which is the form acceptable() compares. cupsAddOption may move the array, so both
    // the count and the pointer are updated.
    if (value && ippAttributeString(value, text, sizeof text) > 0)
      options->num_vendor = cupsAddOption(option.ipp_name, text,
                                          options->num_vendor,
                                          &options->vendor);
  }
}

const char* vendor_option_strings() {
  // Static, so that the pointer returned stays valid. Labels are copied in without escaping, so
  // they must not hold a double quote.
  static const std::string strings = [] {
    std::string text;
    for (const auto& [key, label] : kLabels)
      text += std::string("\"") + key + "\" = \"" + label + "\";\n";
    return text;
  }();
  return strings.c_str();
}

JobOptions job_options_of(const pappl_pr_options_t& options,
                          std::vector<std::string>* warnings) {
  JobOptions job;
  ListingOptions& listing = job.listing;
  for (const VendorOption& option : vendor_options()) {
    const char* value = cupsGetOption(option.ipp_name, options.num_vendor,
                                      options.vendor);
    if (!value)
      continue;
    // A refused value costs only its own setting: the job still prints, and the caller gets the
    // warning to log.
    if (acceptable(option, value))
      option.apply(value, &listing);
    else
      warnings->push_back(std::string(option.ipp_name) + "=" + value +
                          ": not one of its choices; printing as if it "
                          "were not given");
  }
  // A count of 0 or less becomes one copy.
  job.copies = std::max(1, options.copies);
  listing.nlq = options.print_quality != IPP_QUALITY_DRAFT;
  // PAPPL gives media sizes in hundredths of a millimetre, 2540 to the inch: 27940 / 2540 is an 11
  // inch form.
  const double length_in = options.media.size_length / 2540.0;
  if (form_lines_of_inches(length_in) > 0) {
    // The length stays in hundredths of a millimetre, as list_text_job hands it on to the form
    // run; the line count is derived from it.
    listing.form_length = options.media.size_length;
    listing.form_lines = FormFeeds(listing.form_length).lines();
  } else if (options.media.size_length > 0) {
    // Reached only for a length that was given but does not fit; a length of 0 leaves the form
    // alone without a warning.
    warnings->push_back(std::string("media=") + options.media.size_name +
                        ": not a form the printer can take (5 lines to 22 "
                        "inches); printing on the one before");
  }
  // Comes last because it is given only the listing: the options and the form must already be in
  // it.
  fit_page_to_form(&listing);
  return job;
}

}  // namespace zep
