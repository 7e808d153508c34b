// Lists arbitrary bytes with arbitrary options and checks what reaches the
// printer: the job's framing, the page capacity, and that every byte of
// the text arrives once and in order, with nothing added but line numbers,
// headers and form feeds.
//
// Input: byte 0 the options (bit 0 -h, 1 -n, 2 -q, 3 -l), byte 1 the read
// size, the rest the file.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fakes.h"
#include "listing/list_file.h"
#include "printer/escp.h"

namespace {

using namespace zep;

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
  }
}

// The text as the printer should get it: up to the first Ctrl-Z, no CRs.
std::string dos_text(const std::string& file) {
  std::string text;
  for (char c : file) {
    if (c == '\x1a')
      break;
    if (c != '\r')
      text += c;
  }
  return text;
}

// Line pieces: up to and including a line feed, at most 124 bytes.
std::vector<std::string> pieces_of(const std::string& text) {
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t lf = text.find('\n', i);
    std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
    end = std::min(end, i + 124);
    pieces.push_back(text.substr(i, end - i));
    i = end;
  }
  return pieces;
}

std::string page_header(int page) {
  if (page == 1)
    return "F.TXT\t\t\t3/7/1990   9:05\t\t\tpage 1\n\n";
  return "F.TXT\t\t\t\t\t\t\t\tpage " + std::to_string(page) + "\n\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2)
    return 0;
  ListingOptions options;
  options.page_headers = data[0] & 1;
  options.line_numbers = data[0] & 2;
  options.nlq = data[0] & 4;
  options.no_final_eject = data[0] & 8;
  options.file_name = "F.TXT";
  std::size_t chunk = data[1] == 255 ? 1 << 16 : data[1] + 1u;
  std::string file(reinterpret_cast<const char*>(data) + 2, size - 2);
  // Pages are told apart by form feeds in the output: keep the text's own
  // out of the way.
  for (char& c : file)
    if (c == '\f')
      c = 'F';

  testing::FakePlatform platform;
  platform.files["F.TXT"] = testing::FakeFile{file, chunk};
  PrinterStream printer(platform.printer);
  StopRequest stop;
  ListingContext context{printer, platform, stop};
  check(list_file(options, context) == ListResult::listed, "listed");
  check(printer.close(), "printer closed");
  check(platform.memory_console().messages ==
            "Printing file: F.TXT . . . Done.\n",
        "console");

  const std::string& out = platform.printer.bytes;
  std::string setup(options.nlq ? escp::kSetupNlq : escp::kSetupDraft);
  std::string tail = std::string(escp::kReset) +
                     (options.no_final_eject ? "" : "\f");
  check(out.size() >= setup.size() + tail.size(), "framed");
  check(out.starts_with(setup), "starts with the set-up sequence");
  check(out.ends_with(tail), "ends with the reset sequence");
  std::string body =
      out.substr(setup.size(), out.size() - setup.size() - tail.size());

  const std::size_t capacity = options.page_headers ? 62 : 64;
  std::vector<std::string> pieces = pieces_of(dos_text(file));
  std::string text_seen, text_expected;
  std::size_t next_piece = 0;
  int page = 1;
  for (std::size_t start = 0;; ++page) {
    std::size_t ff = body.find('\f', start);
    std::string content = body.substr(
        start, ff == std::string::npos ? std::string::npos : ff - start);
    if (options.page_headers) {
      check(content.starts_with(page_header(page)), "page header");
      content.erase(0, page_header(page).size());
    }
    std::size_t line_feeds = 0;
    for (char c : content)
      line_feeds += c == '\n';
    check(line_feeds <= capacity, "page within its capacity");
    text_seen += content;
    if (ff == std::string::npos)
      break;
    // A page break only after a full page.
    check(next_piece + capacity <= pieces.size(), "break after a full page");
    next_piece += capacity;
    start = ff + 1;
  }
  check(next_piece + capacity > pieces.size(), "no full page left unbroken");
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (options.line_numbers) {
      char prefix[32];
      std::snprintf(prefix, sizeof prefix, "%5zu:  ", i + 1);
      text_expected += prefix;
    }
    text_expected += pieces[i];
  }
  check(text_seen == text_expected, "every byte once, in order");
  return 0;
}
