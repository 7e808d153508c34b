// The properties the listing fuzzer checks, in a file of their own that is
// built without coverage instrumentation: they are not what is fuzzed, and
// so they cost a fraction of the time and leave the coverage to the
// listing code.

#include "listing_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "printer/escp.h"

namespace zep::fuzzing {
namespace {

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
  }
}

// The text as the printer should get it: up to the first Ctrl-Z, no CRs.
void dos_text(std::string_view file, std::string& text) {
  file = file.substr(0, file.find('\x1a'));
  text.clear();
  for (std::size_t cr; (cr = file.find('\r')) != std::string_view::npos;) {
    text.append(file.substr(0, cr));
    file.remove_prefix(cr + 1);
  }
  text.append(file);
}

// Line pieces: up to and including a line feed, at most 124 bytes. Views
// into `text`, so that checking costs no copy of each piece.
void pieces_of(std::string_view text, std::vector<std::string_view>& pieces) {
  pieces.clear();
  while (!text.empty()) {
    std::size_t lf = text.find('\n');
    std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
    end = std::min<std::size_t>(end, 124);
    pieces.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
}

// "%5zu:  ", without printf.
void append_number(std::string& out, std::size_t n) {
  char digits[24];
  std::size_t used = 0;
  do {
    digits[used++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  if (used < 5)
    out.append(5 - used, ' ');
  std::reverse(digits, digits + used);
  out.append(digits, used);
  out.append(":  ");
}

std::string page_header(int page) {
  if (page == 1)
    return "F.TXT\t\t\t3/7/1990   9:05\t\t\tpage 1\n\n";
  return "F.TXT\t\t\t\t\t\t\t\tpage " + std::to_string(page) + "\n\n";
}

}  // namespace

// What reached the printer for `file`, listed with `options`.
void check_listing(const ListingOptions& options, const std::string& file,
                   const std::string& out) {
  std::string setup(options.nlq ? escp::kSetupNlq : escp::kSetupDraft);
  std::string tail = std::string(escp::kReset) +
                     (options.no_final_eject ? "" : "\f");
  check(out.size() >= setup.size() + tail.size(), "framed");
  check(out.starts_with(setup), "starts with the set-up sequence");
  check(out.ends_with(tail), "ends with the reset sequence");
  std::string_view body = std::string_view(out).substr(
      setup.size(), out.size() - setup.size() - tail.size());

  const std::size_t capacity = options.page_headers ? 62 : 64;
  // Kept from one input to the next: allocating them afresh each time
  // costs more, under the sanitizers, than the checks themselves.
  static std::string text, text_seen, text_expected;
  static std::vector<std::string_view> pieces;
  dos_text(file, text);
  pieces_of(text, pieces);
  text_seen.clear();
  text_expected.clear();
  std::size_t next_piece = 0;
  int page = 1;
  for (std::size_t start = 0;; ++page) {
    std::size_t ff = body.find('\f', start);
    std::string_view content = body.substr(
        start, ff == std::string_view::npos ? std::string_view::npos
                                            : ff - start);
    if (options.page_headers) {
      const std::string header = page_header(page);
      check(content.starts_with(header), "page header");
      content.remove_prefix(header.size());
    }
    std::size_t line_feeds = 0;
    for (char c : content)
      line_feeds += c == '\n';
    check(line_feeds <= capacity, "page within its capacity");
    text_seen.append(content);
    if (ff == std::string_view::npos)
      break;
    // A page break only after a full page.
    check(next_piece + capacity <= pieces.size(), "break after a full page");
    next_piece += capacity;
    start = ff + 1;
  }
  check(next_piece + capacity > pieces.size(), "no full page left unbroken");
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (options.line_numbers)
      append_number(text_expected, i + 1);
    text_expected.append(pieces[i]);
  }
  check(text_seen == text_expected, "every byte once, in order");
}

}  // namespace zep::fuzzing
