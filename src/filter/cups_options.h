#ifndef ZEP_FILTER_CUPS_OPTIONS_H_
#define ZEP_FILTER_CUPS_OPTIONS_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zep {

// A job's options as CUPS hands them to a filter: "name=value" pairs
// apart by white space, read the way the CUPS library reads them. A value
// may be quoted ('...' or "..."), a collection ({...}, kept with its
// braces), or have a character escaped with a backslash; a name alone is
// "true", and "noname" makes name "false". Names are matched in any case,
// the last of a name counts, and print-quality and cupsPrintQuality, two
// names for one setting, replace each other.
//
// Read here rather than by libcups: linking the CUPS client costs every
// job some thirty libraries, 6 ms and 5 MB before the first byte.
class CupsOptions {
 public:
  explicit CupsOptions(std::string_view text);

  // The value given for `name`, or null.
  const std::string* find(std::string_view name) const;
  std::size_t size() const { return options_.size(); }

 private:
  void add(std::string name, std::string value);
  void remove(std::string_view name);

  std::vector<std::pair<std::string, std::string>> options_;
};

}  // namespace zep

#endif  // ZEP_FILTER_CUPS_OPTIONS_H_
