/*
 * Parses a job's option text in one pass from left to right and keeps the pairs for lookup. The
 * constructor reads a name, calls read_value() when '=' follows, and stores the pair through
 * add(), which keeps one entry per name whatever its case. A single index is handed from step to
 * step, each leaving it where the next begins.
 */
#include "filter/cups_options.h"

#include <algorithm>

#include "util/ascii_case.h"

namespace zep {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\f' || c == '\n' || c == '\r' || c == '\t' ||
         c == '\v';
}

// Reads one value from text[*at], up to white space, into *value: quoted
// parts lose their quotes, a collection keeps its braces, a backslash
// gives the character after it as it is.
void read_value(std::string_view text, std::size_t* at, std::string* value) {
  std::size_t i = *at;
  const std::size_t n = text.size();
  while (i < n && !is_space(text[i])) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
      for (++i; i < n && text[i] != c; ++i) {
        // The escaped character is added untested, so an escaped quote does not end the part. A
        // backslash that ends the text has nothing to escape and is kept.
        if (text[i] == '\\' && i + 1 < n)
          ++i;
        *value += text[i];
      }
      if (i < n)
        ++i;  // the closing quote
    } else if (c == '{') {
      // depth counts open braces, so white space and inner collections stay in the value: {a={b=1}
      // c=2} is read up to the brace that brings depth back to 0.
      for (int depth = 0; i < n; ++i) {
        if (text[i] == '\\' && i + 1 < n) {
          *value += text[++i];
          continue;
        }
        *value += text[i];
        if (text[i] == '{') {
          ++depth;
        } else if (text[i] == '}' && --depth == 0) {
          ++i;
          break;
        }
      }
    } else if (c == ',') {
      *value += c;
      ++i;
    } else {
      // Once plain text has begun, quotes, braces and commas are ordinary characters; only white
      // space ends it.
      for (; i < n && !is_space(text[i]); ++i) {
        if (text[i] == '\\' && i + 1 < n)
          ++i;
        *value += text[i];
      }
    }
  }
  *at = i;
}

}  // namespace

CupsOptions::CupsOptions(std::string_view text) {
  // A whole list in braces, as a collection's value is, reads as its inside.
  if (text.size() > 1 && text.front() == '{' && text.back() == '}')
    text = text.substr(1, text.size() - 2);
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto skip_space = [&] {
    while (i < n && is_space(text[i]))
      ++i;
  };
  skip_space();
  while (i < n) {
    const std::size_t start = i;
    while (i < n && !is_space(text[i]) && text[i] != '=')
      ++i;
    if (i == start)
      break;  // "=..." names nothing: the rest goes too
    std::string name(text.substr(start, i - start));
    skip_space();
    // No '=' means i already stands at the next name, or at the end: "nocollate copies=2" stores
    // collate as "false", then copies as "2".
    if (i == n || text[i] != '=') {
      if (same_ignoring_case(std::string_view(name).substr(0, 2), "no"))
        add(name.substr(2), "false");
      else
        add(std::move(name), "true");
      continue;
    }
    ++i;
    std::string value;
    read_value(text, &i, &value);
    skip_space();
    add(std::move(name), std::move(value));
  }
}

// The result points into options_, so it must not outlive this object.
const std::string* CupsOptions::find(std::string_view name) const {
  for (const auto& [key, value] : options_)
    if (same_ignoring_case(key, name))
      return &value;
  return nullptr;
}

void CupsOptions::add(std::string name, std::string value) {
  if (name.empty())
    return;
  if (same_ignoring_case(name, "cupsPrintQuality"))
    remove("print-quality");
  else if (same_ignoring_case(name, "print-quality"))
    remove("cupsPrintQuality");
  for (auto& [key, old] : options_)
    if (same_ignoring_case(key, name)) {
      // Replaced in place: the entry keeps its position and the spelling it was first given.
      old = std::move(value);
      return;
    }
  options_.emplace_back(std::move(name), std::move(value));
}

void CupsOptions::remove(std::string_view name) {
  std::erase_if(options_,
                [&](const auto& option) { return same_ignoring_case(option.first, name); });
}

}  // namespace zep
