/*
 * Publishes a fixed table of listing settings to PAPPL as vendor attributes and turns a job's
 * choices back into one line of filter options. The same static table drives all three public
 * functions, so a new row reaches each of them. Printer defaults have to be merged into the job's
 * options before the filter text is built, since the text is made from those options alone.
 */
#include "printer_app/vendor_options.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace zep {
namespace {

enum class Syntax { boolean, keyword, integer };

struct VendorOption {
  const char* ipp_name;
  const char* filter_name;
  Syntax syntax;
  const char* default_value;
  // Empty for booleans, whose two values acceptable() knows itself.
  std::vector<const char*> choices;  // keywords or integers
};

const std::vector<VendorOption>& vendor_options() {
  static const std::vector<VendorOption> options = {
      {"zep-page-headers", "PageHeaders", Syntax::boolean, "false", {}},
      {"zep-line-numbers", "LineNumbers", Syntax::boolean, "false", {}},
      {"zep-leave-last-page", "LeaveLastPage", Syntax::boolean, "false", {}},
      {"zep-overflow", "Overflow", Syntax::keyword, "wrap",
       {"wrap", "truncate", "pieces"}},
      {"zep-pitch", "Pitch", Syntax::integer, "12", {"10", "12", "17", "20"}},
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
      // The table keeps numbers as text so that acceptable() can compare strings; IPP wants
      // integers, so "10", "12", "17", "20" become 10, 12, 17, 20 here.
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

// A value as an IPP client may send it ("true", "pieces", "17") is kept
// only when it is one of the option's; else the filter's default stands.
bool acceptable(const VendorOption& option, std::string_view value) {
  // The match is exact text, case included: for zep-pitch "17" passes, while "017" and "17.0" do
  // not.
  if (option.syntax == Syntax::boolean)
    return value == "true" || value == "false";
  for (const char* choice : option.choices)
    if (value == choice)
      return true;
  return false;
}

}  // namespace

void add_vendor_options(pappl_pr_driver_data_t* data, ipp_t** attrs) {
  if (!*attrs)
    *attrs = ippNew();
  // Names the caller put in the list earlier are overwritten from slot 0; the five rows leave the
  // count at 5.
  data->num_vendor = 0;
  for (const VendorOption& option : vendor_options()) {
    data->vendor[data->num_vendor++] = option.ipp_name;
    add_attributes(option, *attrs);
  }
}

void add_printer_defaults(ipp_t* driver_attributes,
                          pappl_pr_options_t* options) {
  for (const VendorOption& option : vendor_options()) {
    // A value the job gave wins even if acceptable() refuses it later; the filter text then lacks
    // that option instead of carrying the printer's default.
    if (cupsGetOption(option.ipp_name, options->num_vendor, options->vendor))
      continue;
    const std::string name = std::string(option.ipp_name) + "-default";
    // IPP_TAG_ZERO matches a value of any type, needed because the defaults are booleans, keywords
    // and integers.
    ipp_attribute_t* value =
        ippFindAttribute(driver_attributes, name.c_str(), IPP_TAG_ZERO);
    char text[256];
    // Booleans come out as "true" or "false" and integers in decimal, the forms acceptable()
    // compares. A missing or empty default adds nothing. cupsAddOption may move the array, so both
    // the count and the pointer are updated.
    if (value && ippAttributeString(value, text, sizeof text) > 0)
      options->num_vendor = cupsAddOption(option.ipp_name, text,
                                          options->num_vendor,
                                          &options->vendor);
  }
}

std::string filter_options_text(const pappl_pr_options_t& options) {
  std::string text;
  for (const VendorOption& option : vendor_options()) {
    const char* value = cupsGetOption(option.ipp_name, options.num_vendor,
                                      options.vendor);
    // Each pair ends in a space, so print-quality can follow directly and media brings its own. A
    // draft job with only zep-pitch=17 on A4 gives "Pitch=17 print-quality=3
    // media=iso_a4_210x297mm".
    if (value && acceptable(option, value))
      text += std::string(option.filter_name) + "=" + value + " ";
  }
  text += "print-quality=" +
          std::to_string(options.print_quality == IPP_QUALITY_DRAFT ? 3 : 4);
  if (options.media.size_name[0])
    text += std::string(" media=") + options.media.size_name;
  return text;
}

}  // namespace zep
