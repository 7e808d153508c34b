// The properties the listing fuzzer checks, in a file of their own that is
// built without coverage instrumentation: they are not what is fuzzed, and
// so they cost a fraction of the time and leave the coverage to the
// listing code.
//
// One pass over the output against one pass over the text: no copy of
// the text and no allocation per input, so that the checks cost less than
// the listing they check.

#include "listing_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "printer/escp.h"
#include "property.h"

namespace zep::fuzzing {
namespace {


// "%5zu:  ", without printf.
std::string_view line_number(std::size_t n, char (&text)[32]) {
  char* end = text + sizeof text;
  char* at = end;
  *--at = ' ';
  *--at = ' ';
  *--at = ':';
  do {
    *--at = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (end - at < 8)
    *--at = ' ';
  return {at, static_cast<std::size_t>(end - at)};
}

std::string_view page_header(int page, std::string& text) {
  if (page == 1)
    return "F.TXT\t\t\t3/7/1990   9:05\t\t\tpage 1\n\n";
  text = "F.TXT\t\t\t\t\t\t\t\tpage " + std::to_string(page) + "\n\n";
  return text;
}

// Takes `expected` off the front of `body`, or fails with `what`.
void expect(std::string_view& body, std::string_view expected,
            const char* what) {
  check(body.starts_with(expected), what);
  body.remove_prefix(expected.size());
}

}  // namespace

// What reached the printer for `file`, listed with `options`.
void check_listing(const ListingOptions& options, std::string_view file,
                   std::string_view out) {
  const std::string_view setup =
      options.nlq ? escp::kSetupNlq : escp::kSetupDraft;
  const std::string_view eject = options.no_final_eject ? "" : "\f";
  check(out.size() >= setup.size() + escp::kReset.size() + eject.size(),
        "framed");
  expect(out, setup, "starts with the set-up sequence");
  check(out.ends_with(eject) &&
            out.substr(0, out.size() - eject.size()).ends_with(escp::kReset),
        "ends with the reset sequence");
  std::string_view body =
      out.substr(0, out.size() - escp::kReset.size() - eject.size());

  // Every page but the last holds exactly `capacity` pieces and ends in a
  // form feed; each begins with its header when headers are on.
  const std::size_t capacity = options.page_headers ? 62 : 64;
  std::string header;
  char number[32];
  int page = 1;
  std::size_t on_page = 0;
  if (options.page_headers)
    expect(body, page_header(page, header), "page header");
  // The text as the printer should get it: up to the first Ctrl-Z and
  // without CRs, in pieces up to and including a line feed, at most 124
  // bytes. A byte at a time: pieces are short, and a library call per
  // piece costs more than the bytes.
  const char* at = file.data();
  const char* const end = at + std::min(file.find('\x1a'), file.size());
  for (std::size_t piece = 1;; ++piece) {
    while (at < end && *at == '\r')
      ++at;
    if (at == end)
      break;
    if (on_page == capacity) {
      expect(body, "\f", "a form feed after a full page");
      if (options.page_headers)
        expect(body, page_header(++page, header), "page header");
      on_page = 0;
    }
    if (options.line_numbers)
      expect(body, line_number(piece, number), "line number");
    std::size_t used = 0, matched = 0;
    while (at < end && used < 124) {
      const char c = *at++;
      if (c == '\r')
        continue;
      ++used;
      matched += matched < body.size() && body[matched] == c;
      if (c == '\n')
        break;
    }
    check(matched == used, "every byte once, in order");
    body.remove_prefix(used);
    ++on_page;
  }
  // A full last page is broken too: the eject that ends the job then
  // comes on an empty page, as it would after any other full page.
  if (on_page == capacity) {
    expect(body, "\f", "a form feed after a full page");
    if (options.page_headers)
      expect(body, page_header(++page, header), "page header");
  }
  check(body.empty(), "nothing after the text");
}

}  // namespace zep::fuzzing
