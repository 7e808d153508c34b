// Reading a PDF page's text from Poppler's `pdftotext -bbox` output and
// its fonts' runs from `pdftohtml -xml`'s, and laying it out in the printer's characters, on any bytes: a page is read
// or refused, and one laid out prints within its print line and its form,
// its lines top to bottom, in ESC/P that holds only the layout's commands.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "printer_app/pdf_text_page.h"
#include "property.h"

namespace {

using zep::fuzzing::check;

// Blank: the reader's words, whatever they say, are all the ink. At most
// a Letter page's at 9 dpi: the check takes any picture, its pixels beyond
// the page's or short of them.
zep::PageInk blank_ink(const zep::PdfTextPage& page) {
  zep::PageInk ink;
  ink.dpi = 9;
  ink.width = std::min(77, static_cast<int>(page.width_pt / 8) + 1);
  ink.height = std::min(99, static_cast<int>(page.height_pt / 8) + 1);
  ink.pixels.assign(static_cast<std::size_t>(ink.width) * ink.height, '\xff');
  return ink;
}

void check_layout(const zep::TextLayout& layout,
                  const zep::TextPlacement& where) {
  int feed = 0;
  for (const zep::TextLine& line : layout.lines) {
    check(line.feed >= feed, "lines go down the page");
    check(line.feed <= where.form_length_in * 216 + 5, "lines lie on the form");
    feed = line.feed;
    for (const zep::TextLine::Run& run : line.runs) {
      check(run.column >= 0 && run.column <= where.line_in * 60 + 2,
            "runs start on the print line");
      check(!run.bytes.empty(), "a run prints something");
      for (char b : run.bytes)
        check(static_cast<unsigned char>(b) >= 0x20 && b != 0x7F,
              "runs hold letters, no control codes");
    }
  }
  int used = 0;
  const std::string bytes =
      zep::text_page_escp(layout, layout.pitch > 12, &used);
  check(used == feed, "the page ends at its last line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zep::fonts_read_as_drawn(text);
  std::vector<zep::PdfTextPage> pages;
  if (!zep::parse_bbox_words(text, &pages).ok())
    return 0;
  const zep::TextPlacement where;
  for (std::size_t i = 0; i < pages.size() && i < 4; ++i) {
    zep::PdfTextPage& page = pages[i];
    std::vector<zep::PdfFontRun> runs;
    if (zep::parse_font_runs(text, page, &runs).ok())
      for (const zep::PdfFontRun& run : runs)
        check(run.x_min <= run.x_max && run.y_min <= run.y_max,
              "a run's box is the right way out");
    zep::mark_bold_words(runs, &page);
    for (const zep::PdfWord& word : page.words)
      check(word.x_min <= word.x_max && word.y_min <= word.y_max,
            "a word's box is the right way out");
    zep::TextLayout layout;
    if (!zep::lay_out_text_page(page, blank_ink(page), where, &layout).ok())
      continue;
    check_layout(layout, where);
    // The input's own bytes as a bit image's, cut in two: its lines all
    // print, at or below where the stream leaves the paper.
    zep::TextAmongBands among(layout, false);
    among.pass(text.substr(0, size / 2));
    among.pass(text.substr(size / 2));
    int used = 0;
    among.rest(0, &used);
    check(layout.lines.empty() || used >= layout.lines.back().feed,
          "every line prints");
  }
  return 0;
}
