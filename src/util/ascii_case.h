#ifndef ZEP_UTIL_ASCII_CASE_H_
#define ZEP_UTIL_ASCII_CASE_H_

#include <algorithm>
#include <string_view>

namespace zep {

// The case of ASCII letters alone, whatever the locale: DOS names and
// CUPS option names know no other.
inline char fold_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return fold_ascii(x) == fold_ascii(y);
         });
}

}  // namespace zep

#endif  // ZEP_UTIL_ASCII_CASE_H_
