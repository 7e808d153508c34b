#ifndef ZEP_PRINTER_APP_PDF_TEXT_PAGE_H_
#define ZEP_PRINTER_APP_PDF_TEXT_PAGE_H_

#include <string>
#include <string_view>
#include <vector>

#include "util/status.h"

namespace zep {

// A word of a PDF page as Poppler's `pdftotext -bbox` gives it: its box in
// points from the page's top left corner, and its text in UTF-8; bold
// when its font is known to be.
struct PdfWord {
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  std::string text;
  bool bold = false;
};
struct PdfTextPage {
  double width_pt = 0;
  double height_pt = 0;
  std::vector<PdfWord> words;
};

// The pages of `pdftotext -bbox` output, in order. Fails on a page or
// word whose box is missing or makes no sense, and past kMostWords words
// a page: no printer line holds more than 160 characters, and no form
// more than 22 in of lines.
inline constexpr std::size_t kMostWords = 64 * 1024;
Status parse_bbox_words(std::string_view text, std::vector<PdfTextPage>* pages);

// A run of text in one font, as `pdftohtml -xml -fontfullname` gives it:
// its box in points, and whether the font is bold (pdftohtml marks it so,
// or its name says Bold, Black or Heavy).
struct PdfFontRun {
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  bool bold = false;
};

// The runs of the first page of `pdftohtml -xml` output, in the points of
// `page`, which its page's size scales to (pdftohtml caps its zoom).
// Fails on output that is not its XML, on a page of another shape, and
// past kMostFontRuns runs: the words' fonts are then not known.
inline constexpr std::size_t kMostFontRuns = 8 * 1024;
Status parse_font_runs(std::string_view xml, const PdfTextPage& page,
                       std::vector<PdfFontRun>* runs);

// Marks bold each word whose middle lies in a bold run and in no other.
void mark_bold_words(std::vector<PdfFontRun> runs, PdfTextPage* page);

// Whether `pdffonts` output lists only fonts whose text Poppler reads as
// it is drawn: each font maps its codes to Unicode, or is one of the
// standard Type 1 fonts in a standard encoding. An embedded font with no
// map gives its glyphs' numbers, which would print as other letters.
bool fonts_read_as_drawn(std::string_view pdffonts_output);

// Whether `pdffonts` output lists an embedded TrueType font that shows
// glyph numbers with no map to Unicode (texttopdf's for UTF-8 text): one
// that zep-pdf-unicode can give a map.
bool fonts_lack_unicode_maps(std::string_view pdffonts_output);

// A gray picture of the page (0 black, 255 white), rows top first, at
// `dpi` both ways: what the page draws, to tell text from anything else.
struct PageInk {
  int width = 0;
  int height = 0;
  double dpi = 0;
  std::string pixels;
};

// A page to be printed with the printer's own characters.
struct TextLine {
  int feed = 0;  // top of the line's characters, 1/216 in below the form's top
  struct Run {
    int column = 0;     // 1/60 in from the print line's left end
    std::string bytes;  // code page 437
    bool bold = false;  // ESC E
    bool wide = false;  // ESC W: twice the pitch's width
    bool tall = false;  // ESC w: twice the height, up from the baseline
    bool same_style(const Run& other) const {
      return bold == other.bold && wide == other.wide && tall == other.tall;
    }
  };
  std::vector<Run> runs;
};
struct TextLayout {
  int pitch = 10;               // 10, 12, 17 or 20 characters an inch
  std::vector<TextLine> lines;  // top to bottom
  // The page draws rules, boxes or a logo besides its text: what lies
  // outside its words prints as bit-image bands between the lines.
  bool strips = false;
};

// The most of a page that ink besides its text may cover and still be
// printed in strips: rules, boxes and a logo are a few percent, a
// picture more.
inline constexpr double kMostStripInk = 0.03;

// Where the page lies on the form: its top left corner, and the print
// line, in inches from the form's top left corner.
struct TextPlacement {
  double page_left_in = 0;
  double page_top_in = 0;
  double line_left_in = 0.25;
  double line_in = 8;
  double form_length_in = 11;
};

// The page laid out in the printer's characters, or why it cannot be
// (the page then prints as a picture): a glyph not in code page 437, a
// pitch the printer does not have (10, 12, 17.14 or 20 cpi, the word's
// letters evenly spaced; a word at twice it prints double width), letters
// much smaller or larger than the printer's (a word about twice as tall
// prints double height), text past the print line or the form, or ink that no
// word accounts for over kMostStripInk of the page (a picture, a fill) or a
// word's box mostly black. Less ink than that besides the text sets
// `strips`.
Status lay_out_text_page(const PdfTextPage& page, const PageInk& ink,
                         const TextPlacement& placement, TextLayout* layout);

// The layout's ESC/P: its pitch and the PC437 table, then each line fed
// to with ESC J and each run placed with ESC $, its bold (ESC E), double
// width (ESC W) and double height (ESC w) set before it and ended after
// it. Ends at the last line;
// *used is then the paper's place, 1/216 in below the form's top.
std::string text_page_escp(const TextLayout& layout, bool nlq, int* used);

// The text lines of a page that has strips too, put between the bytes of
// the strips' bit image (ESC J, ESC $, ESC * and CR, as BitImagePage
// writes them) where the paper passes each line's top: both go down the
// page once, in one stream.
class TextAmongBands {
 public:
  TextAmongBands(const TextLayout& layout, bool nlq);
  // The bit image's bytes, with the lines the paper reaches among them;
  // the layout's pitch and table before the first.
  std::string pass(std::string_view bytes);
  // The lines at or below `position` (1/216 in below the form's top),
  // where the bit image ends; *used is the paper's place after them. Bytes
  // passed after it are the form's end, and go as they are.
  std::string rest(int position, int* used);

 private:
  void feed(int units, std::string* out);
  const TextLayout& layout_;
  std::string setup_;
  std::string pending_;   // a command cut between two writes
  std::size_t next_ = 0;  // the next line to print
  int position_ = 0;
  bool ended_ = false;
};

}  // namespace zep

#endif  // ZEP_PRINTER_APP_PDF_TEXT_PAGE_H_
