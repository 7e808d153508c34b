// Lays arbitrary bytes out as the driver routes' fitted listing and checks
// the paper: no row wider than the print line at the pitch, no page with
// more rows than it holds, no page without a line of the text, and the
// same bytes whatever blocks the text comes in; without numbers, the same
// bytes again from its rows laid out alone in pieces cut after line ends,
// then paged.
//
// Input: byte 0 the options (bit 0 headers, 1 numbers, 2 truncate, 3-4
// the pitch), byte 1 the page's lines (5 to 36), byte 2 the block size (1
// to 256), the rest the text.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fakes.h"
#include "listing/fitted_page_writer.h"
#include "listing/fitted_pages.h"
#include "property.h"

namespace {

using namespace zep;

using zep::fuzzing::check;

std::string fitted_pages_of(const ListingOptions& options,
                            std::string_view text, std::size_t block) {
  testing::MemoryDestination destination;
  testing::FixedClock clock({1990, 3, 7, 9, 5});
  PrinterStream printer(destination, 4096);
  FittedPageWriter writer(options, printer, clock);
  for (std::size_t at = 0; at < text.size() && !writer.ended(); at += block)
    writer.write(text.data() + at, std::min(block, text.size() - at));
  writer.finish();
  check(printer.close(), "printer closed");
  return destination.bytes;
}

// The text cut after the first line end at or after every `block` bytes,
// each piece laid out in unpaged rows on its own, and the rows paged in
// blocks.
std::string paged_in_pieces(const ListingOptions& options,
                            std::string_view text, std::size_t block) {
  std::string rows;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t cut = text.find('\n', std::min(text.size(), at + block));
    cut = cut == std::string_view::npos ? text.size() : cut + 1;
    testing::MemoryDestination piece;
    testing::FixedClock clock({1990, 3, 7, 9, 5});
    PrinterStream printer(piece, 4096);
    FittedPageWriter writer(options, printer, clock,
                            FittedPageWriter::Layout::unpaged_rows);
    writer.write(text.data() + at, cut - at);
    writer.finish();
    check(printer.close(), "rows closed");
    rows += piece.bytes;
    at = cut;
  }
  testing::MemoryDestination destination;
  testing::FixedClock clock({1990, 3, 7, 9, 5});
  PrinterStream printer(destination, 4096);
  FittedPages pages(options, printer, clock);
  for (std::size_t at = 0; at < rows.size() && !pages.ended(); at += block)
    pages.write(rows.data() + at, std::min(block, rows.size() - at));
  pages.finish();
  check(printer.close(), "printer closed");
  return destination.bytes;
}

// Rows are what line feeds and form feeds end; every row fits the print
// line, the header's too (its parts are placed in spaces, as the text's
// tabs are), and every page has one more row than its header: the break
// waits for a line of the text.
void check_paper(const ListingOptions& options, std::string_view out) {
  const int columns = line_columns(options.pitch);
  int column = 0, rows = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\n') {
      ++rows;
      column = 0;
    } else if (c == '\f') {
      check(rows + (column > 0) <= options.page_length,
            "a page holds no more rows than it can");
      std::string_view rest = out.substr(i + 1);
      if (options.page_headers)
        rest.remove_prefix(std::min(rest.size(), rest.find("\n\n") + 2));
      check(!rest.empty(), "no page without a line of the text");
      rows = 0;
      column = 0;
    } else if (u >= 0x20 && u != 0x7F) {
      check(++column <= columns, "a row fits the print line");
    }
  }
  check(rows + (column > 0) <= options.page_length,
        "the last page holds no more rows than it can");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 3)
    return 0;
  ListingOptions options;
  options.page_headers = data[0] & 1;
  options.line_numbers = data[0] & 2;
  options.overflow = data[0] & 4 ? Overflow::truncate : Overflow::wrap;
  options.pitch = static_cast<Pitch>((data[0] >> 3) & 3);
  options.page_length = 5 + data[1] % 32;
  options.file_name = "F.TXT";
  const std::size_t block = 1 + data[2];
  const std::string_view text(reinterpret_cast<const char*>(data) + 3,
                              size - 3);
  const std::string whole = fitted_pages_of(options, text, text.size() + 1);
  check(fitted_pages_of(options, text, block) == whole,
        "the same bytes whatever the blocks");
  if (!options.line_numbers)
    check(paged_in_pieces(options, text, block) == whole,
          "the same bytes from rows laid out in pieces");
  check_paper(options, whole);
  return 0;
}
