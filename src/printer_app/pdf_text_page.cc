/*
 * Turns the words of a PDF page into text in the printer's own letters, written as ESC/P, and
 * refuses with a Status a page that such letters would not match. Words come from pdftotext's
 * boxes, and pdftohtml's runs then say which are bold; that marking has to come before the layout,
 * which reads the flag. The layout finds one pitch for the page, fits the words to it, sorts them
 * into lines of styled runs and compares the word boxes with a picture of the page. The finished
 * lines go out either as a page of their own or woven into a stream of graphics bands, where the
 * feeds in the stream decide when a line prints.
 */
#include "printer_app/pdf_text_page.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "printer/escp.h"
#include "printer/form_feeds.h"

namespace zep {
namespace {

constexpr double kPointsPerInch = 72;

// ---- pdftotext -bbox --------------------------------------------------

// The text of `name="..."` in a tag's text.
std::optional<std::string_view> quoted(std::string_view tag,
                                       std::string_view name) {
  // A match counts only at the tag's start or after a space, so looking for "id" passes over the
  // "id" inside "width" and goes on searching.
  for (std::size_t at = tag.find(name); at != std::string_view::npos;
       at = tag.find(name, at + 1)) {
    if (at > 0 && tag[at - 1] != ' ')
      continue;
    std::string_view rest = tag.substr(at + name.size());
    // A longer attribute that merely begins with the name has more letters here instead of the
    // equals sign and is skipped.
    if (!rest.starts_with("=\""))
      continue;
    rest.remove_prefix(2);
    const std::size_t end = rest.find('"');
    if (end == std::string_view::npos)
      return std::nullopt;
    return rest.substr(0, end);
  }
  return std::nullopt;
}

// The number `name="..."` in a tag's text.
std::optional<double> attribute(std::string_view tag, std::string_view name) {
  const std::optional<std::string_view> text = quoted(tag, name);
  // The text is copied to a string below because strtod needs a terminating NUL, which a view into
  // the tag lacks; the length limit keeps that copy short.
  if (!text || text->empty() || text->size() > 32)
    return std::nullopt;
  const std::string number(*text);
  char* stop = nullptr;
  const double value = std::strtod(number.c_str(), &stop);
  // The whole text must be the number, so "12pt" is refused. strtod also reads "inf" and "nan",
  // which the finite test turns away before they reach any arithmetic on boxes.
  if (stop != number.c_str() + number.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Writes one to four bytes by the size of c, which the caller keeps to 0x10FFFF or less. U+20AC
// takes the three-byte branch: 0x20AC >> 12 is 2, giving E2, then the lower two groups of six bits
// give 82 and AC.
void append_utf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | c >> 6));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | c >> 12));
    out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | c >> 18));
    out->push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// XML's text: its five named entities and numbered characters undone.
Status unescape(std::string_view text, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out->push_back(text[i]);
      continue;
    }
    const std::size_t end = text.find(';', i);
    // The longest number needed, "&#x10FFFF;", has its semicolon 9 places after the ampersand, so
    // a farther one belongs to other text.
    if (end == std::string_view::npos || end - i > 10)
      return Status::error("a word's text has a stray '&'");
    const std::string_view name = text.substr(i + 1, end - i - 1);
    if (name == "amp") {
      out->push_back('&');
    } else if (name == "lt") {
      out->push_back('<');
    } else if (name == "gt") {
      out->push_back('>');
    } else if (name == "quot") {
      out->push_back('"');
    } else if (name == "apos") {
      out->push_back('\'');
    } else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x';
      const std::string digits(name.substr(hex ? 2 : 1));
      char* stop = nullptr;
      const unsigned long c =
          std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
      // Leftover characters, no digits and zero are refused. A number too big for strtoul comes
      // back as its largest value, which the upper limit catches.
      if (digits.empty() || *stop != '\0' || c == 0 || c > 0x10FFFF)
        return Status::error("a word's text names no character");
      append_utf8(static_cast<char32_t>(c), out);
    } else {
      return Status::error("a word's text has an unknown entity");
    }
    // The loop's own step then moves past the semicolon.
    i = end;
  }
  return Status();
}

// The corners must be in order, though a box of no width or height passes, and may lie at most
// 10,000 points outside the page. This bounds the coordinates that check_ink later turns into
// pixel numbers.
bool box_makes_sense(const PdfWord& w, const PdfTextPage& page) {
  return w.x_min <= w.x_max && w.y_min <= w.y_max && w.x_min > -1e4 &&
         w.y_min > -1e4 && w.x_max < page.width_pt + 1e4 &&
         w.y_max < page.height_pt + 1e4;
}

// ---- code page 437 ----------------------------------------------------

// The upper half of code page 437, 0x80 to 0xFF, as the printer's
// graphics table prints it after ESC 6.
constexpr char32_t kUpper437[] =
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
// That is 128 characters and the terminator. A character's index plus 0x80 is its byte, so one
// lost or added would shift all that follow: é at index 2 must print as 0x82.
static_assert(std::size(kUpper437) == 129);

std::optional<char> to_437(char32_t c) {
  // Control characters and DEL are in neither this range nor the table, so a word holding an
  // escape character is refused instead of reaching the printer as a command.
  if (c >= 0x20 && c < 0x7F)
    return static_cast<char>(c);
  for (std::size_t i = 0; i < 128; ++i)
    if (kUpper437[i] == c)
      return static_cast<char>(0x80 + i);
  return std::nullopt;
}

// The word's UTF-8 in code page 437; false when it is not UTF-8 or has a
// character the table lacks.
bool word_in_437(std::string_view text, std::string* out) {
  // Each character becomes exactly one byte, which lets callers use the size of the result as the
  // number of letters.
  out->clear();
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits tell how many continuation bytes follow; -1 marks a byte that
    // cannot start a character.
    int more = b < 0x80         ? 0
               : (b >> 5) == 6  ? 1
               : (b >> 4) == 14 ? 2
               : (b >> 3) == 30 ? 3
                                : -1;
    if (more < 0 || i + static_cast<std::size_t>(more) >= text.size())
      return false;
    // The mask keeps the lead byte's payload: five, four or three bits for one, two or three more
    // bytes. For é, C3 A9, it leaves 3, and 3 << 6 | 0x29 makes 0xE9.
    char32_t c = more == 0 ? b : b & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80)
        return false;
      c = c << 6 | (next & 0x3F);
    }
    i += static_cast<std::size_t>(more) + 1;
    const std::optional<char> byte = to_437(c);
    if (!byte)
      return false;
    out->push_back(*byte);
  }
  return true;
}

// ---- the decision -----------------------------------------------------

// The printer's pitches, in points a character.
constexpr struct {
  int cpi;
  // This is 72 divided by the pitch, except that 17 stands for 120/7 to the inch, so its letters
  // are 4.2 points apart.
  double advance_pt;
} kPitches[] = {{10, 7.2}, {12, 6}, {17, 72 / (120.0 / 7)}, {20, 3.6}};
// How closely a word's letters must keep to the printer's pitch: 17 cpi
// in the document is the printer's 17.14 cpi, its letters placed again
// wherever they drift from where the document has them.
constexpr double kPitchSlack = 0.02;
// How far a letter may print from where the page puts it: half of
// ESC $'s unit.
constexpr double kMostDriftIn = 1.0 / 120;
// Spaces fill a gap between words up to this many letters wide; past
// that ESC $ is as short.
constexpr int kMostSpaces = 8;
// Letters between these heights (their box, ascender to descender) are
// near the printer's, whose letters are some 9/72 in tall at any pitch.
constexpr double kLeastHeightPt = 4;
// Heights above this and below kLeastTallPt fit neither size, and place_words refuses them.
constexpr double kMostHeightPt = 15;
// Letters about twice as tall (24 pt Courier's box) print double height.
constexpr double kLeastTallPt = 18;
constexpr double kMostTallPt = 30;
// A double-height letter reaches this far above the line's top.
constexpr double kTallAboveLinePt = 7;
// A text line's baseline, 0.787 of its box down (Poppler's box for
// Courier runs from its ascent to its descent), and the printer's, 7/72
// in below the head's top pin.
constexpr double kBaselineInBox = 0.787;
constexpr double kHeadToBaselinePt = 7;
// ESC $'s unit.
constexpr double kColumnsPerInch = 60;

// A word checked against the page's pitch, measured in points from the page's top left corner. Its
// bytes are in code page 437, one a letter.
struct Placed {
  double baseline_pt;
  double x_pt;
  double advance_pt;  // the word's own, its width by its letters
  double height_pt;
  std::string bytes;
  bool bold = false;
  bool wide = false;
  bool tall = false;
};

// Whether a word's letters keep to `advance` points a letter; a letter
// alone may be narrower than its cell.
bool keeps_pitch(std::size_t letters, double width, double advance) {
  // At 10 cpi a longer word must average between 7.056 and 7.344 points a letter, while a single
  // letter has only the upper limit.
  return letters == 1
             ? width <= advance * (1 + kPitchSlack)
             : std::fabs(width / static_cast<double>(letters) - advance) <=
                   advance * kPitchSlack;
}

// Takes the median of the words' average letter widths as the page's pitch, so a minority of
// double-width or odd words does not sway it. place_words then holds each word to the pitch found
// here.
Status find_pitch(const PdfTextPage& page, double* advance, int* cpi) {
  std::vector<double> advances;
  for (const PdfWord& w : page.words) {
    std::string bytes;
    // The result can be ignored, since place_words converts the word again and refuses the page if
    // that fails.
    word_in_437(w.text, &bytes);
    // A single letter's box may be narrower than its cell and would say little about the pitch.
    if (bytes.size() >= 2)
      advances.push_back((w.x_max - w.x_min) /
                         static_cast<double>(bytes.size()));
  }
  // With no word of two letters there is nothing to measure, so the page is taken as 10 cpi.
  if (advances.empty()) {
    *advance = 7.2;
    *cpi = 10;
    return Status();
  }
  // This puts the middle value in its place without sorting the rest; of an even number it is the
  // upper of the middle two.
  std::nth_element(advances.begin(), advances.begin() + advances.size() / 2,
                   advances.end());
  const double median = advances[advances.size() / 2];
  // The 2% bands around the four pitches do not overlap, so the order of the table does not
  // matter. A median of 5 points, 14.4 to the inch, is in none and refuses the page.
  for (const auto& pitch : kPitches)
    if (std::fabs(median - pitch.advance_pt) <=
        pitch.advance_pt * kPitchSlack) {
      *advance = pitch.advance_pt;
      *cpi = pitch.cpi;
      return Status();
    }
  return Status::error("its letters are " + std::to_string(72 / median) +
                       " to the inch, a pitch the printer does not have");
}

// Bold prints only at pica and elite: the FX's emphasized overrides
// condensed, and would print the line wider.
Status place_words(const PdfTextPage& page, double advance, bool bold_prints,
                   std::vector<Placed>* placed) {
  for (const PdfWord& w : page.words) {
    Placed p;
    if (!word_in_437(w.text, &p.bytes))
      return Status::error("the word \"" + w.text.substr(0, 40) +
                           "\" has a character the printer does not have");
    if (p.bytes.empty())
      continue;
    p.height_pt = w.y_max - w.y_min;
    p.tall = p.height_pt >= kLeastTallPt && p.height_pt <= kMostTallPt;
    // Normal letters are 4 to 15 points tall and tall ones 18 to 30, so a box 16 points tall ends
    // the layout.
    if (!p.tall &&
        (p.height_pt < kLeastHeightPt || p.height_pt > kMostHeightPt))
      return Status::error("its letters are " + std::to_string(p.height_pt) +
                           " pt tall, far from the printer's");
    const double width = w.x_max - w.x_min;
    const std::size_t letters = p.bytes.size();
    p.advance_pt = width / static_cast<double>(letters);
    // Normal width is tried first because a narrow single letter would fit both. At 10 cpi a lone
    // letter 9 points wide exceeds 7.344 but not 14.688, so it becomes double width.
    p.wide = !keeps_pitch(letters, width, advance) &&
             keeps_pitch(letters, width, 2 * advance);
    if (!p.wide && !keeps_pitch(letters, width, advance))
      return Status::error("the word \"" + w.text.substr(0, 40) +
                           "\" is not in the page's pitch");
    // A lone letter's box does not show its cell, so the advance comes from the pitch; the layout
    // uses it to find the word's right edge.
    if (letters == 1)
      p.advance_pt = p.wide ? 2 * advance : advance;
    p.bold = w.bold && bold_prints;
    // A box from 100 to 112 points down the page has its baseline at 100 + 0.787 * 12, about
    // 109.4.
    p.baseline_pt = w.y_min + kBaselineInBox * p.height_pt;
    p.x_pt = w.x_min;
    placed->push_back(std::move(p));
  }
  return Status();
}

// The ink no word's box holds, and whether a word's box is mostly black.
Status check_ink(const PdfTextPage& page, const PageInk& ink, bool* strips) {
  // The loops below index the pixels by width and height, so the two must agree with the buffer's
  // size.
  if (ink.width <= 0 || ink.height <= 0 || ink.dpi <= 0 ||
      ink.pixels.size() != static_cast<std::size_t>(ink.width) * ink.height)
    return Status::error("its picture to check is missing");
  // Marks the pixels some word's box has claimed, so that overlapping boxes count a pixel once and
  // the stray count can leave it out.
  std::vector<unsigned char> covered(ink.pixels.size(), 0);
  // Turns points into pixels: at 360 dpi a point is 5 pixels.
  const double scale = ink.dpi / kPointsPerInch;
  std::int64_t box_pixels = 0, box_ink = 0;
  for (const PdfWord& w : page.words) {
    // A word of no letters was not checked, and accounts for no ink.
    if (w.text.empty())
      continue;
    // A pixel either side: the picture's pixels straddle the box's edges.
    const int x0 =
        std::max(0, static_cast<int>(std::floor(w.x_min * scale)) - 1);
    const int y0 =
        std::max(0, static_cast<int>(std::floor(w.y_min * scale)) - 1);
    const int x1 =
        std::min(ink.width, static_cast<int>(std::ceil(w.x_max * scale)) + 1);
    const int y1 =
        std::min(ink.height, static_cast<int>(std::ceil(w.y_max * scale)) + 1);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * ink.width + x;
        if (covered[at])
          continue;
        covered[at] = 1;
        ++box_pixels;
        // White is 255 and black 0, so a pixel adds its darkness and grey edges count in part.
        box_ink += 255 - static_cast<unsigned char>(ink.pixels[at]);
      }
  }
  std::int64_t stray = 0;
  // Outside the boxes a pixel is ink only when darker than 192; fainter greys are passed over.
  for (std::size_t at = 0; at < ink.pixels.size(); ++at)
    if (!covered[at] && static_cast<unsigned char>(ink.pixels[at]) < 192)
      ++stray;
  // The boxes together are more than half black on average, as with light letters on a dark field,
  // which the printer's letters would not reproduce.
  if (box_pixels > 0 && box_ink > box_pixels * 255 / 2)
    return Status::error("its text lies on a dark ground");
  // Both limits below grow with the picture. With a million pixels, more than 200 stray ones set
  // strips; under 25,000 pixels the floor of 4 applies.
  const auto pixels = static_cast<double>(ink.pixels.size());
  if (static_cast<double>(stray) > kMostStripInk * pixels)
    return Status::error("it has " + std::to_string(stray) +
                         " pixels of ink that are not its text's");
  // A speck or two of anti-aliasing at most is none; any rule, box or
  // logo is more.
  *strips = stray >
            std::max<std::int64_t>(4, static_cast<std::int64_t>(pixels / 5000));
  return Status();
}

}  // namespace

// Walks from tag to tag and acts on page and word tags alone, giving a word to the page begun
// last. After an error the pages read so far are still in the list, so the status must be looked
// at first.
Status parse_bbox_words(std::string_view text,
                        std::vector<PdfTextPage>* pages) {
  pages->clear();
  std::size_t at = 0;
  while ((at = text.find('<', at)) != std::string_view::npos) {
    const std::size_t close = text.find('>', at);
    if (close == std::string_view::npos)
      return Status::error("the text ends inside a tag");
    const std::string_view tag = text.substr(at + 1, close - at - 1);
    // Moving on before the tag is looked at means that tags of no interest are simply passed.
    at = close + 1;
    if (tag.starts_with("page ")) {
      const auto width = attribute(tag, "width");
      const auto height = attribute(tag, "height");
      // The upper limit on the page's size also limits the word boxes, which are judged against
      // it.
      if (!width || !height || *width <= 0 || *height <= 0 || *width > 1e5 ||
          *height > 1e5)
        return Status::error("a page has no size");
      pages->push_back({*width, *height, {}});
    } else if (tag.starts_with("word ")) {
      if (pages->empty())
        return Status::error("a word is on no page");
      PdfTextPage& page = pages->back();
      if (page.words.size() >= kMostWords)
        return Status::error("a page has more than " +
                             std::to_string(kMostWords) + " words");
      const auto x_min = attribute(tag, "xMin"), y_min = attribute(tag, "yMin"),
                 x_max = attribute(tag, "xMax"), y_max = attribute(tag, "yMax");
      if (!x_min || !y_min || !x_max || !y_max)
        return Status::error("a word has no box");
      const std::size_t end = text.find("</word>", at);
      // The limit is on the raw text, before unescape can only shorten it, and keeps a lost end
      // tag from swallowing what follows.
      if (end == std::string_view::npos || end - at > 4096)
        return Status::error("a word has no end");
      PdfWord word{*x_min, *y_min, *x_max, *y_max, {}};
      if (!box_makes_sense(word, page))
        return Status::error("a word's box makes no sense");
      if (Status text_ok = unescape(text.substr(at, end - at), &word.text);
          !text_ok.ok())
        return text_ok;
      page.words.push_back(std::move(word));
      // Skips the 7 characters of the end tag.
      at = end + 7;
    }
  }
  return Status();
}

namespace {

// Runs taller than this hold no word that prints: none is told bold by one.
constexpr double kTallestRunPt = 64;

// Compares in ASCII lower case and anywhere in the name, so "Arial-BoldMT" and "SemiBold" both
// count.
bool name_says_bold(std::string_view family) {
  std::string lower(family);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  for (const char* weight : {"bold", "black", "heavy"})
    if (lower.find(weight) != std::string::npos)
      return true;
  return false;
}

// A font pdftohtml lists once, that its runs name by id.
struct ListedFont {
  double id;
  bool bold;
};

Status parse_listed_font(std::string_view tag, std::vector<ListedFont>* fonts) {
  const auto id = attribute(tag, "id");
  const auto family = quoted(tag, "family");
  if (!id || !family)
    return Status::error("a font of pdftohtml's has no name");
  if (fonts->size() >= kMostFontRuns)
    return Status::error("pdftohtml gave more than " +
                         std::to_string(kMostFontRuns) + " fonts");
  fonts->push_back({*id, name_says_bold(*family)});
  return Status();
}

// Adds one run with its box in the page's points, dividing by zoom, which must not be zero. With a
// zoom of 1.5, a left of 150 and a width of 90 become 100 to 160.
Status parse_font_run(std::string_view tag, std::string_view content,
                      double zoom, const std::vector<ListedFont>& fonts,
                      std::vector<PdfFontRun>* runs) {
  if (runs->size() >= kMostFontRuns)
    return Status::error("a page has more than " +
                         std::to_string(kMostFontRuns) + " runs of text");
  const auto top = attribute(tag, "top"), left = attribute(tag, "left"),
             width = attribute(tag, "width"), height = attribute(tag, "height"),
             font = attribute(tag, "font");
  if (!top || !left || !width || !height || !font)
    return Status::error("a run of text has no box or font");
  if (*width < 0 || *height < 0 || std::fabs(*top) > 1e7 ||
      std::fabs(*left) > 1e7 || *width > 1e7 || *height > 1e7)
    return Status::error("a run of text's box makes no sense");
  // pdftohtml marks a font bold by its name or by its descriptor's flags.
  bool bold = content.find("<b>") != std::string_view::npos;
  // Only fonts listed before the run are known here, since the caller collects them as it reads. A
  // run whose font was not listed can still be bold by its markup.
  for (const ListedFont& listed : fonts)
    if (listed.id == *font)
      bold = bold || listed.bold;
  runs->push_back({*left / zoom, *top / zoom, (*left + *width) / zoom,
                   (*top + *height) / zoom, bold});
  return Status();
}

}  // namespace

// Reads the first page of pdftohtml's output and scales its runs to the points of the given page,
// so mark_bold_words can compare them with pdftotext's words.
Status parse_font_runs(std::string_view xml, const PdfTextPage& page,
                       std::vector<PdfFontRun>* runs) {
  runs->clear();
  double zoom = 0;
  std::vector<ListedFont> fonts;
  bool on_page = false;
  for (std::size_t at = 0;
       (at = xml.find('<', at)) != std::string_view::npos;) {
    const std::size_t close = xml.find('>', at);
    if (close == std::string_view::npos)
      return Status::error("pdftohtml's output ends inside a tag");
    const std::string_view tag = xml.substr(at + 1, close - at - 1);
    at = close + 1;
    // Starts out as success, so the shared check at the loop's end passes for tags that neither
    // helper reads.
    Status read;
    if (tag.starts_with("page ")) {
      // A second page ends the reading; its runs would otherwise be laid over the first one's.
      if (on_page)
        break;
      on_page = true;
      const auto width = attribute(tag, "width");
      const auto height = attribute(tag, "height");
      if (!width || !height || page.width_pt <= 0 || page.height_pt <= 0)
        return Status::error("pdftohtml's page has no size");
      zoom = *width / page.width_pt;
      // Width and height must give the same zoom within 1%. A 612 by 792 point page given as 918
      // by 1188 has a zoom of 1.5 both ways; a page turned on its side fails.
      if (!(zoom > 0.1 && zoom < 100) ||
          std::fabs(*height / page.height_pt - zoom) > zoom * 0.01)
        return Status::error("pdftohtml's page is not the size of the text's");
    } else if (tag.starts_with("fontspec ")) {
      read = parse_listed_font(tag, &fonts);
    } else if (tag.starts_with("text ")) {
      const std::size_t end = xml.find("</text>", at);
      // Before a page tag the zoom is still 0 and could not be divided by.
      if (!on_page || end == std::string_view::npos)
        return Status::error("a run of text has no page or no end");
      read = parse_font_run(tag, xml.substr(at, end - at), zoom, fonts, runs);
      // Jumps over the run's content, so markup inside it is not scanned as tags.
      at = end + 7;
    }
    if (!read.ok())
      return read;
  }
  if (!on_page)
    return Status::error("pdftohtml gave no page");
  return Status();
}

// Finds the runs that hold the middle of each word and sets its flag from them. The runs are taken
// by value because they are thinned and sorted here.
void mark_bold_words(std::vector<PdfFontRun> runs, PdfTextPage* page) {
  // Dropping the tall runs is what makes the search window below sufficient. The negated
  // comparison also drops a run whose height is not a number.
  std::erase_if(runs, [](const PdfFontRun& r) {
    return !(r.y_max - r.y_min <= kTallestRunPt);
  });
  std::sort(runs.begin(), runs.end(),
            [](const PdfFontRun& a, const PdfFontRun& b) {
              return a.y_min < b.y_min;
            });
  for (PdfWord& w : page->words) {
    const double x = (w.x_min + w.x_max) / 2, y = (w.y_min + w.y_max) / 2;
    bool bold = false, plain = false;
    // Only a run that starts at most kTallestRunPt above the middle can
    // hold it.
    auto run = std::lower_bound(
        runs.begin(), runs.end(), y - kTallestRunPt,
        [](const PdfFontRun& r, double top) { return r.y_min < top; });
    // The runs are sorted by top, so the first one starting below the middle ends the search. For
    // a middle at 100 points, runs with tops from 36 to 100 are tried.
    for (; run != runs.end() && run->y_min <= y; ++run)
      if (run->x_min <= x && x <= run->x_max && y <= run->y_max)
        (run->bold ? bold : plain) = true;
    // Where bold and plain runs both hold the middle the word stays plain, as does a word no run
    // holds.
    w.bold = bold && !plain;
  }
}

namespace {

// One of pdffonts' rows: the columns that say how its text is read.
struct FontRow {
  // These are views into the text given to font_rows, which must outlive the rows.
  std::string_view type, encoding, embedded, unicode;
};

// pdffonts' rows; false when its output is not a table.
bool font_rows(std::string_view text, std::vector<FontRow>* rows) {
  // The columns are as wide as the dashes under their names.
  const std::size_t dashes = text.find("\n---");
  if (dashes == std::string_view::npos)
    return false;
  const std::size_t rule_end = text.find('\n', dashes + 1);
  const std::string_view rule = text.substr(dashes + 1, rule_end - dashes - 1);
  std::vector<std::pair<std::size_t, std::size_t>> columns;
  for (std::size_t i = 0; i < rule.size();) {
    const std::size_t start = rule.find('-', i);
    if (start == std::string_view::npos)
      break;
    std::size_t end = rule.find(' ', start);
    if (end == std::string_view::npos)
      end = rule.size();
    // Offsets of the column's first character and of the one after its last: "---- ---" gives 0 to
    // 4 and 5 to 8. Fields are cut by offset, not at spaces, because values such as "Type 1"
    // contain spaces.
    columns.emplace_back(start, end);
    i = end;
  }
  // Seven columns cover the highest index read below, 5. A rule with no line end after it is
  // refused too, so rule_end can be used as an offset from here on.
  if (columns.size() < 7 || rule_end == std::string_view::npos)
    return false;
  const auto field = [&](std::string_view line, std::size_t n) {
    // A line may end before the column starts, which gives an empty field.
    if (columns[n].first >= line.size())
      return std::string_view();
    std::string_view f =
        line.substr(columns[n].first, columns[n].second - columns[n].first);
    while (!f.empty() && f.back() == ' ')
      f.remove_suffix(1);
    return f;
  };
  for (std::size_t at = rule_end + 1; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty())
      rows->push_back(
          {field(line, 1), field(line, 2), field(line, 3), field(line, 5)});
  }
  return true;
}

}  // namespace

// True when every row passes one of two tests, so a table with no rows is true; output that is no
// table is false. A font that passes neither may draw one letter where its text reads as another.
bool fonts_read_as_drawn(std::string_view text) {
  std::vector<FontRow> rows;
  if (!font_rows(text, &rows))
    return false;
  for (const FontRow& row : rows) {
    // Type 3 fonts draw their letters with page commands of their own, so a Unicode map alone is
    // not accepted for them.
    if (row.unicode == "yes" && !row.type.starts_with("Type 3"))
      continue;
    const bool standard_encoding = row.encoding == "Standard" ||
                                   row.encoding == "WinAnsi" ||
                                   row.encoding == "MacRoman";
    if (row.embedded == "no" && row.type == "Type 1" && standard_encoding)
      continue;
    return false;
  }
  return true;
}

// One matching font is enough. False means either that no such font is listed or that the output
// is no table, so it does not show that the fonts have maps.
bool fonts_lack_unicode_maps(std::string_view text) {
  std::vector<FontRow> rows;
  if (!font_rows(text, &rows))
    return false;
  // Under Identity-H a text's codes are the font's own glyph numbers, which name no characters
  // without a map.
  for (const FontRow& row : rows)
    if (row.type == "CID TrueType" && row.encoding == "Identity-H" &&
        row.embedded == "yes" && row.unicode == "no")
      return true;
  return false;
}

// Pitch comes first, since words are judged by it, then words are sorted into lines, lines into
// runs, and the picture is checked last. On failure the layout has no lines.
Status lay_out_text_page(const PdfTextPage& page, const PageInk& ink,
                         const TextPlacement& where, TextLayout* layout) {
  *layout = {};
  double advance = 0;
  if (Status pitch = find_pitch(page, &advance, &layout->pitch); !pitch.ok())
    return pitch;
  std::vector<Placed> placed;
  if (Status words = place_words(page, advance, layout->pitch <= 12, &placed);
      !words.ok())
    return words;
  // With the words in order of baseline, a line can be filled until the next baseline is too far
  // off, and the lines' feeds come out rising.
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Placed& a, const Placed& b) {
                     return a.baseline_pt < b.baseline_pt;
                   });
  const double printer_advance_in =
      layout->pitch == 17 ? 7.0 / 120 : 1.0 / layout->pitch;
  // The lines point into placed, which must not grow or be reordered from here on.
  std::vector<std::vector<const Placed*>> lines;
  std::vector<int> feeds;
  for (const Placed& p : placed) {
    // The feed that puts the printer's baseline on the page's: a baseline 79 points down a page
    // that starts at 0 needs the top pin at (79 - 7) / 72, or 1 inch.
    const double top_in = where.page_top_in +
                          (p.baseline_pt - kHeadToBaselinePt) / kPointsPerInch;
    const double left_in = where.page_left_in + p.x_pt / kPointsPerInch;
    const double right_in = left_in + p.advance_pt *
                                          static_cast<double>(p.bytes.size()) /
                                          kPointsPerInch;
    const double slack = 0.02;
    if (left_in < where.line_left_in - slack ||
        right_in > where.line_left_in + where.line_in + slack)
      return Status::error("its text runs past the print line");
    const double glyph_top_in =
        top_in - (p.tall ? kTallAboveLinePt / kPointsPerInch : 0);
    // The letters must fit from their top, higher for tall ones, to 9/72 inch below the top pin,
    // with 0.02 inch allowed at either end.
    if (glyph_top_in < -slack ||
        top_in + 9.0 / 72 > where.form_length_in + slack)
      return Status::error("its text runs past the form");
    // A top within the slack above the form's start is negative and becomes 0, as the paper cannot
    // go back.
    const int feed =
        std::max(0, static_cast<int>(std::lround(top_in * kFeedUnitsPerInch)));
    // Words within a point of one baseline share a line.
    if (lines.empty() ||
        std::abs(feeds.back() - feed) > kFeedUnitsPerInch / 72) {
      // A line keeps the feed of its first word, and later words are measured against that one, so
      // slowly sinking baselines cannot chain into a single line.
      lines.emplace_back();
      feeds.push_back(feed);
    }
    lines.back().push_back(&p);
  }
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::stable_sort(
        lines[n].begin(), lines[n].end(),
        [](const Placed* a, const Placed* b) { return a->x_pt < b->x_pt; });
    TextLine line{feeds[n], {}};
    double next_in = 0;  // where the printer's next letter would print
    for (const Placed* p : lines[n]) {
      const TextLine::Run style{0, {}, p->bold, p->wide, p->tall};
      const double advance_in = printer_advance_in * (p->wide ? 2 : 1);
      for (std::size_t i = 0; i < p->bytes.size(); ++i) {
        // Where the document has this letter, counted from the word's start with the word's own
        // advance, so no error builds up along the word.
        const double ideal_in =
            where.page_left_in +
            (p->x_pt + p->advance_pt * static_cast<double>(i)) / kPointsPerInch;
        if (!line.runs.empty() && line.runs.back().same_style(style)) {
          // At 10 cpi, with the head at 2.0 inches and the letter due at 2.204, this is 2 spaces;
          // the letter lands at 2.2, within the allowed drift. An overlapping letter gives a
          // negative count and starts a new run.
          const long spaces = std::lround((ideal_in - next_in) / advance_in);
          const double lands =
              next_in + static_cast<double>(spaces) * advance_in;
          if (spaces >= 0 && spaces <= kMostSpaces &&
              std::fabs(lands - ideal_in) <= kMostDriftIn) {
            line.runs.back().bytes.append(static_cast<std::size_t>(spaces),
                                          ' ');
            line.runs.back().bytes.push_back(p->bytes[i]);
            // Follows the printer's true place, not the ideal one, so drift adds up until it is
            // noticed. A run at an even 17 cpi falls behind by 1/2040 inch a letter and reaches
            // the limit after some 17 letters.
            next_in = lands + advance_in;
            continue;
          }
        }
        // Rounding to a sixtieth puts the letter within 1/120 inch of its place. A letter may
        // start up to 0.02 inch left of the print line, hence the floor of 0.
        const int column = std::max(
            0, static_cast<int>(std::lround((ideal_in - where.line_left_in) *
                                            kColumnsPerInch)));
        TextLine::Run run = style;
        run.column = column;
        run.bytes.push_back(p->bytes[i]);
        line.runs.push_back(std::move(run));
        // Reckoned from the rounded column, since that is where the head really goes.
        next_in = where.line_left_in +
                  static_cast<double>(column) / kColumnsPerInch + advance_in;
      }
    }
    layout->lines.push_back(std::move(line));
  }
  // Last: by now every word's box is a line's height and lies on the
  // print line, so marking the boxes costs at most the page's pixels a
  // few times over, however many words overlap.
  if (Status drawn = check_ink(page, ink, &layout->strips); !drawn.ok()) {
    // Leaves nothing to print for a caller that keeps the layout after the error.
    layout->lines.clear();
    return drawn;
  }
  return Status();
}

namespace {

// Puts the printer in the state the lines count on. The strings with \x00 in them are given their
// length, as they would otherwise end at that byte.
std::string text_setup(const TextLayout& layout, bool nlq) {
  std::string out(escp::kGraphicsTable);
  out += nlq ? std::string("\x1bx\x01", 3) : std::string("\x1bx\x00", 3);
  // ESC P is pica and ESC M elite; 0x0F turns condensed on and 0x12 turns it off. Condensed pica
  // gives 17 cpi and condensed elite 20, and each case sets both so that no earlier setting
  // carries over.
  switch (layout.pitch) {
    case 12:
      out += "\x1bM\x12";
      break;
    case 17:
      out += "\x1bP\x0f";
      break;
    case 20:
      out += "\x1bM\x0f";
      break;
    default:
      out += "\x1bP\x12";
      break;
  }
  return out;
}

// Prints the runs, each placed by ESC $ with its column low byte first: column 300 is sent as 2C
// 01. A carriage return ends the line without moving the paper, so feeding is left to the callers.
void append_line(const TextLine& line, std::string* out) {
  for (const TextLine::Run& run : line.runs) {
    *out += {'\x1b', '$', static_cast<char>(run.column & 0xFF),
             static_cast<char>(run.column >> 8)};
    // Each mode ends with its run: none is left on for the strips' bit
    // image or the next page.
    if (run.bold)
      out->append(
          "\x1b"
          "E");
    if (run.wide)
      out->append("\x1bW\x01", 3);
    if (run.tall)
      out->append("\x1bw\x01", 3);
    *out += run.bytes;
    if (run.tall)
      out->append("\x1bw\x00", 3);
    if (run.wide)
      out->append("\x1bW\x00", 3);
    if (run.bold)
      out->append(
          "\x1b"
          "F");
  }
  *out += '\r';
}

}  // namespace

// Writes a page that is text alone. What it stores in used is the last line's feed, or 0 with no
// lines, so the caller knows how far the paper has come.
std::string text_page_escp(const TextLayout& layout, bool nlq, int* used) {
  std::string out = text_setup(layout, nlq);
  int at = 0;
  for (const TextLine& line : layout.lines) {
    // Feeds are relative, so each line moves the paper by its distance from the one before.
    out += paper_feeds(line.feed - at);
    at = std::max(at, line.feed);
    append_line(line, &out);
  }
  *used = at;
  return out;
}

TextAmongBands::TextAmongBands(const TextLayout& layout, bool nlq)
    : layout_(layout), setup_(text_setup(layout, nlq)) {}

// Feeds the paper `units` down, printing each line whose top it reaches
// on the way, before the move that would take the paper past it.
void TextAmongBands::feed(int units, std::string* out) {
  const int target = position_ + units;
  // A line exactly at the target waits for the next move or for rest. With lines at 30 and 48, a
  // move from 0 to 48 feeds 30, prints the first and feeds 18; the second prints when the next
  // move begins.
  while (next_ < layout_.lines.size() && layout_.lines[next_].feed < target) {
    // A line whose top the paper has already passed prints where the paper stands.
    const int top = std::max(position_, layout_.lines[next_].feed);
    *out += paper_feeds(top - position_);
    position_ = top;
    append_line(layout_.lines[next_++], out);
  }
  *out += paper_feeds(target - position_);
  position_ = target;
}

// Copies a stream of printer commands, replacing its ESC J feeds with feed so that lines print
// between the bands. The stream may be cut anywhere; an unfinished command is held for the next
// call.
std::string TextAmongBands::pass(std::string_view bytes) {
  std::string out;
  // The swap leaves setup_ empty, so the setup goes out once, ahead of the first bytes from either
  // pass or rest.
  out.swap(setup_);
  if (ended_)
    return out.append(bytes);
  pending_.append(bytes);
  std::size_t at = 0;
  while (at < pending_.size()) {
    const std::size_t left = pending_.size() - at;
    if (pending_[at] != '\x1b') {
      out += pending_[at++];
      continue;
    }
    if (left < 2)
      break;
    const char command = pending_[at + 1];
    // Commands are measured so that image data holding an escape byte or a J is not read as a
    // command. ESC * has a 5-byte head and one data byte a column: counts 2C 01 mean 300 columns,
    // 305 bytes in all. Commands not named here count as two bytes.
    std::size_t length = 2;
    if (command == 'J')
      length = 3;
    else if (command == '$')
      length = 4;
    else if (command == '*' && left >= 5)
      length = 5 + (static_cast<unsigned char>(pending_[at + 3]) |
                    static_cast<std::size_t>(
                        static_cast<unsigned char>(pending_[at + 4]))
                        << 8);
    else if (command == '*')
      break;
    // The command is not all here yet, so it stays in pending_.
    if (left < length)
      break;
    // The feed is swallowed and paid out again by feed, which moves the paper the same distance
    // overall.
    if (command == 'J')
      feed(static_cast<unsigned char>(pending_[at + 2]), &out);
    else
      out.append(pending_, at, length);
    at += length;
  }
  pending_.erase(0, at);
  return out;
}

// Finishes the text once the bands are done: sends what is held, moves to position while printing
// lines on the way, then prints the lines beyond it. The place the paper ends at goes into used.
std::string TextAmongBands::rest(int position, int* used) {
  std::string out;
  out.swap(setup_);
  out += pending_;
  pending_.clear();
  // A position already passed moves nothing.
  if (position > position_)
    feed(position - position_, &out);
  for (; next_ < layout_.lines.size(); ++next_) {
    const int top = std::max(position_, layout_.lines[next_].feed);
    out += paper_feeds(top - position_);
    position_ = top;
    append_line(layout_.lines[next_], &out);
  }
  // From here pass hands bytes through untouched, and its feeds no longer change position_.
  ended_ = true;
  *used = position_;
  return out;
}

}  // namespace zep
