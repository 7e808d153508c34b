/*
 * Turns pdfinfo's text into page sizes and works out how one PDF page is rendered and placed on a
 * form. parse_pdf_info gathers each page's box and turn and gives the size as seen after turning.
 * plan_pdf_page takes such a size, picks a scale, expresses it as a rendering resolution each way,
 * and cuts the centred page to the printable area. first_error picks a message out of a tool's
 * error output. Nothing is kept between calls.
 */
#include "printer_app/pdf_document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace zep {
namespace {

constexpr double kPointsPerInch = 72;
// A page less than a point across is none; one that would be rendered
// past the renderer's whole-number coordinates is refused before it is.
constexpr double kLeastPagePoints = 1;
constexpr double kMostRenderedPixels = 1e9;
// A page this close to its form's size is taken for one drawn for it.
constexpr double kFormSlackInches = 0.05;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  // A carriage return is dropped at the end, so lines ended by CR LF read like those ended by LF.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// The numbers of `text`, split at spaces; false on anything else.
bool numbers(std::string_view text, std::vector<double>* values) {
  // Empty text gives true with no values, so callers must check how many they got.
  values->clear();
  text = trimmed(text);
  while (!text.empty()) {
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts "inf" and "nan", which no size or count can be.
    if (error != std::errc() || !std::isfinite(value))
      return false;
    values->push_back(value);
    text = trimmed(text.substr(static_cast<std::size_t>(end - text.data())));
  }
  return true;
}

struct PageLines {
  std::vector<double> box;
  // -1 means that no turn has been read; parse_pdf_info refuses a page left so.
  int turn = -1;
};

// "Page    N KEY: VALUE": N and the rest after "KEY:".
bool page_line(std::string_view line, std::string_view key, int* number,
               std::string_view* value) {
  // With the key "rot", "Page    2 rot:   90" gives number 2 and value "   90", still untrimmed.
  // The number may be written even when the key then differs and the result is false.
  if (!line.starts_with("Page "))
    return false;
  std::string_view rest = trimmed(line.substr(5));
  const auto [end, error] =
      std::from_chars(rest.data(), rest.data() + rest.size(), *number);
  if (error != std::errc())
    return false;
  rest = trimmed(rest.substr(static_cast<std::size_t>(end - rest.data())));
  if (!rest.starts_with(key) || rest.substr(key.size(), 1) != ":")
    return false;
  *value = rest.substr(key.size() + 1);
  return true;
}

std::string points(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// One way of the page: `size` dots from `start`, cut to the area's
// dots `first` to `end`.
struct Cut {
  // `from` counts from the page's own first dot, `at` on the same scale as the area, and `shown`
  // is below 1 when the two share no whole dot.
  long long from = 0, at = 0, shown = 0;
};
Cut cut_to(double start, double size, double first, double end) {
  // The page is rounded outwards and the area inwards, so no dot falls outside the area. A start
  // of 10.4, size 100.2 and area 12.3 to 90.7 give a page from 10 to 111 and an area from 13 to
  // 90: at 13, from 3, shown 77.
  const long long begin = static_cast<long long>(std::floor(start));
  const long long stop = begin + static_cast<long long>(std::ceil(size));
  const long long area_first = static_cast<long long>(std::ceil(first));
  const long long area_end = static_cast<long long>(std::floor(end));
  Cut cut;
  cut.at = std::max(begin, area_first);
  cut.from = cut.at - begin;
  cut.shown = std::min(stop, area_end) - cut.at;
  return cut;
}

}  // namespace

Status parse_pdf_info(std::string_view text, std::vector<PdfPageSize>* pages) {
  int count = -1;
  std::vector<PageLines> lines;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view()
                                             : text.substr(newline + 1);
    int number = 0;
    std::string_view value;
    std::vector<double> values;
    if (line.starts_with("Pages:")) {
      // The range is checked before the cast to int, and it also bounds the table allocated below.
      if (!numbers(line.substr(6), &values) || values.size() != 1 ||
          values[0] < 1 || values[0] > 1e6 || values[0] != std::floor(values[0]))
        return Status::error("pdfinfo gives no page count: " +
                             std::string(line));
      count = static_cast<int>(values[0]);
      lines.assign(static_cast<std::size_t>(count), {});
    } else if (page_line(line, "CropBox", &number, &value) ||
               page_line(line, "rot", &number, &value)) {
      // The count is -1 until the "Pages:" line is read, so a page line ahead of it is refused
      // too, and the index below stays within the table.
      if (count < 0 || number < 1 || number > count)
        return Status::error("pdfinfo names a page it does not count: " +
                             std::string(line));
      PageLines& page = lines[static_cast<std::size_t>(number - 1)];
      if (!numbers(value, &values))
        return Status::error("pdfinfo gives a page no size: " +
                             std::string(line));
      if (line.find("CropBox") != std::string_view::npos && values.size() == 4)
        page.box = values;
      else if (values.size() == 1)
        page.turn = static_cast<int>(values[0]);
    }
  }
  if (count < 1)
    return Status::error("pdfinfo gives no page count");
  // Errors up to here leave the caller's list as it was; one in the loop below leaves it with the
  // pages before the bad one.
  pages->clear();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const PageLines& page = lines[i];
    if (page.box.size() != 4 || page.turn < 0 || page.turn % 90 != 0)
      return Status::error("pdfinfo gives page " + std::to_string(i + 1) +
                           " no box or turn");
    // The absolute difference gives the same size whichever corner of the box comes first.
    PdfPageSize size{std::fabs(page.box[2] - page.box[0]),
                     std::fabs(page.box[3] - page.box[1])};
    // Turns of 90 and 270 both leave 90 here: a 612 by 792 box becomes 792 by 612.
    if (page.turn % 180 == 90)
      std::swap(size.width_pt, size.height_pt);
    pages->push_back(size);
  }
  return {};
}

std::string first_error(std::string_view errors) {
  while (!errors.empty()) {
    const std::size_t newline = errors.find('\n');
    const std::string_view line = trimmed(errors.substr(0, newline));
    errors = newline == std::string_view::npos ? std::string_view()
                                               : errors.substr(newline + 1);
    // The match is case-sensitive, and the result is empty when no line has the word.
    if (line.find("Error") != std::string_view::npos)
      return std::string(line);
  }
  return {};
}

Status plan_pdf_page(const PdfPageSize& size, Scaling scaling,
                     const Form& form, const PrinterForms& printer,
                     const BitImageMode& mode, PdfPagePlan* plan) {
  // Written as a negated "at least" so that a NaN size is refused as well.
  if (!(size.width_pt >= kLeastPagePoints &&
        size.height_pt >= kLeastPagePoints))
    return Status::error("Cannot print a page of " + points(size.width_pt) +
                         " by " + points(size.height_pt) +
                         " pt: pages are at least a point each way");
  const Area area = printable_area(form, printer);
  if (area.width() < kLeastArea || area.length() < kLeastArea)
    return Status::error("Cannot print on a form that leaves no printable "
                         "area");
  const double unit = kHundredthsOfMmPerInch;
  const double page_w = size.width_pt / kPointsPerInch;
  const double page_h = size.height_pt / kPointsPerInch;
  const double area_w = static_cast<double>(area.width()) / unit;
  const double area_h = static_cast<double>(area.length()) / unit;
  // The smaller ratio keeps the whole page in view, the larger one, for fill, covers the area and
  // loses the overhang. For 8.5 by 11 inches on an area of 8 by 10, fit is 0.909 and fill 0.941.
  const double fit = std::min(area_w / page_w, area_h / page_h);
  double scale = 1;
  switch (scaling) {
    case Scaling::fit:
      scale = fit;
      break;
    case Scaling::fill:
      scale = std::max(area_w / page_w, area_h / page_h);
      break;
    case Scaling::none:
      break;
    case Scaling::automatic:
      // A page drawn for its form prints at its size, as a client's raster
      // page of the form does; a larger one is fitted.
      if (page_w > form.width / unit + kFormSlackInches ||
          page_h > form.length / unit + kFormSlackInches)
        scale = fit;
      break;
  }
  // The scale goes into the resolution, one for each way, as the head's two may differ: 0.5 at 240
  // by 216 dpi asks for 120 by 108.
  plan->x_res = scale * mode.x_dpi;
  plan->y_res = scale * mode.y_dpi;
  const double dots_w = page_w * plan->x_res;
  const double dots_h = page_h * plan->y_res;
  // This has to precede cut_to, which casts these sizes to whole numbers.
  if (dots_w > kMostRenderedPixels || dots_h > kMostRenderedPixels)
    return Status::error("Cannot print a page of " + points(size.width_pt) +
                         " by " + points(size.height_pt) +
                         " pt scaled to fill the printable area: it would be "
                         "rendered larger than a page may be");
  // The area in dots, and the page centred on it.
  const double first_x = area.left * mode.x_dpi / unit;
  const double end_x = area.right * mode.x_dpi / unit;
  const double first_y = area.top * mode.y_dpi / unit;
  const double end_y = area.bottom * mode.y_dpi / unit;
  // A page wider than the area starts before it: 1000 dots on an area from 30 to 930 start at -20,
  // so 50 dots are cropped and 900 shown at 30.
  const Cut across =
      cut_to((first_x + end_x - dots_w) / 2, dots_w, first_x, end_x);
  const Cut down =
      cut_to((first_y + end_y - dots_h) / 2, dots_h, first_y, end_y);
  // An area narrower than a dot can round inwards to nothing.
  if (across.shown < 1 || down.shown < 1)
    return Status::error("Cannot print a page of " + points(size.width_pt) +
                         " by " + points(size.height_pt) +
                         " pt: none of it lies on the printable area");
  plan->crop_x = static_cast<int>(across.from);
  plan->crop_y = static_cast<int>(down.from);
  plan->crop_width = static_cast<int>(across.shown);
  plan->crop_height = static_cast<int>(down.shown);
  plan->at_x = static_cast<int>(across.at);
  plan->at_y = static_cast<int>(down.at);
  return {};
}

}  // namespace zep
