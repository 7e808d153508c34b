/*
 * Works out where a picture or raster lies on a form, in whole hundredths of a millimetre, and
 * describes the result as a RasterPage. check_job_media comes closest to the job's request: it
 * replaces sizes, margins and resolutions the printer cannot use and notes each change in words.
 * fit_picture and fit_raster instead refuse what they cannot place. fit_picture never resamples:
 * it scales by choosing the dpi the pixels are taken at, then centres and cuts each way
 * separately. fit_raster keeps the raster's own dpi and cuts only rows past the form's end.
 */
#include "printer_app/picture_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zep {
namespace {

// 64 bits wide, so that sizes multiplied by a dpi or by this unit are worked out without
// overflowing an int.
constexpr std::int64_t kUnit = kHundredthsOfMmPerInch;
constexpr std::int64_t kLongestForm =
    static_cast<std::int64_t>(kLongestFormInches) * kUnit;

std::string inches(std::int64_t hundredths) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f",
                static_cast<double>(hundredths) / kUnit);
  return text;
}

// The head's line on a form `width` wide, centred: its left end and its
// length, never past the form's edges.
struct Line {
  std::int64_t left;
  std::int64_t length;
};
// The inner max keeps clamp's upper bound from falling below 0, which std::clamp does not allow. A
// line of 20320 on a form 21000 wide starts at 340; a line longer than the form is cut to the form
// and starts at 0.
Line line_on(std::int64_t width, int line) {
  const std::int64_t length =
      std::clamp<std::int64_t>(line, 0, std::max<std::int64_t>(width, 0));
  return {(width - length) / 2, length};
}

// Where the printable area lies across the form: within the margins and
// on the head's line. Empty or negative when it is not there.
struct Span {
  std::int64_t from;
  std::int64_t to;
  std::int64_t size() const { return to - from; }
};
// The later of the two starts and the earlier of the two ends. On a form 21000 wide with margins
// of 500 and a line of 20320, the line covers 340 to 20660 and the margins leave 500 to 20500, so
// the margins decide.
Span across(const Form& form, int line_length) {
  const Line line = line_on(form.width, line_length);
  return {std::max<std::int64_t>(form.left, line.left),
          std::min<std::int64_t>(std::int64_t{form.width} - form.right,
                                 line.left + line.length)};
}
// The head's line sets no limit down the form, only the margins do.
Span down(const Form& form) {
  return {form.top, std::int64_t{form.length} - form.bottom};
}

// The margins' signs are tested apart, because across() takes the larger of margin and line start
// and so would hide a negative margin.
bool sides_print(const Form& form, int line) {
  return form.left >= 0 && form.right >= 0 &&
         across(form, line).size() >= kLeastArea;
}
// Here a negative margin would count as extra room in down().
bool ends_print(const Form& form) {
  return form.top >= 0 && form.bottom >= 0 && down(form).size() >= kLeastArea;
}

// Gives the value itself when it is in range, both limits included, and otherwise the nearer
// limit, with a note in `changes`.
int size_within(int value, int least, int most, const char* what,
                std::vector<std::string>& changes) {
  if (value >= least && value <= most)
    return value;
  const int taken = value < least ? least : most;
  changes.push_back(std::string("media-size ") + what + " " +
                    std::to_string(value) + " (" + inches(value) +
                    " in) is beyond the forms of the printer, " +
                    inches(least) + " to " + inches(most) +
                    " in: " + inches(taken) + " in used");
  return taken;
}

std::string resolution_text(Resolution resolution) {
  return std::to_string(resolution.x_dpi) + "x" +
         std::to_string(resolution.y_dpi) + " dpi";
}

// Rounds up, for a of 0 or more and b above 0: 7 by 2 gives 4. A negative a can come out wrong, so
// floor_div passes it only positive values.
std::int64_t ceil_div(std::int64_t a, std::int64_t b) {
  return (a + b - 1) / b;
}

}  // namespace

JobMedia check_job_media(const Form& asked, Resolution resolution,
                         PrintQuality quality, const PrinterForms& printer) {
  JobMedia media;
  Form& form = media.form;
  form = asked;
  // The size is settled before the margins, which are judged against the form really used: margins
  // that suit the size asked for may leave nothing on a smaller one.
  form.width = size_within(asked.width, printer.least_width, printer.most_width,
                           "x-dimension", media.changes);
  form.length = size_within(asked.length, printer.least_length,
                            printer.most_length, "y-dimension", media.changes);
  // Both side margins are replaced together, even if only one is the cause.
  if (!sides_print(form, printer.line)) {
    form.left = form.right = printer.side_margin;
    media.changes.push_back("media-left-margin " + std::to_string(asked.left) +
                            " and media-right-margin " +
                            std::to_string(asked.right) + " leave less than " +
                            inches(kLeastArea) + " in to print across a form " +
                            inches(form.width) +
                            " in wide: the margins of the printer, " +
                            inches(printer.side_margin) + " in, used");
  }
  // Judged apart from the sides, so usable side margins survive bad end margins.
  if (!ends_print(form)) {
    form.top = form.bottom = printer.end_margin;
    media.changes.push_back(
        "media-top-margin " + std::to_string(asked.top) +
        " and media-bottom-margin " + std::to_string(asked.bottom) +
        " leave less than " + inches(kLeastArea) + " in to print down a form " +
        inches(form.length) + " in long: the margins of the printer, " +
        inches(printer.end_margin) + " in, used");
  }

  media.resolution = resolution;
  const std::vector<Resolution>& offered = printer.resolutions;
  // With no resolutions listed, the one asked for stands; this test also keeps size() - 1 below
  // from wrapping.
  if (!offered.empty() &&
      std::find(offered.begin(), offered.end(), resolution) == offered.end()) {
    // Goes by place in the list, so the list's order matters: of three, draft takes the first,
    // normal the second and any other quality the last. Of four, normal takes the third.
    const std::size_t pick = quality == PrintQuality::draft ? 0
                             : quality == PrintQuality::normal
                                 ? offered.size() / 2
                                 : offered.size() - 1;
    media.resolution = offered[pick];
    media.changes.push_back(
        "printer-resolution " + resolution_text(resolution) +
        " is not one the printer offers: " + resolution_text(media.resolution) +
        ", that of print-quality, used");
  }
  return media;
}

// Does not check the form: margins that leave no room give an end before its start.
Area printable_area(const Form& form, const PrinterForms& printer) {
  const Span x = across(form, printer.line);
  const Span y = down(form);
  return {x.from, x.to, y.from, y.to};
}

RasterPage form_page(const Form& form, const PrinterForms& printer, int x_dpi,
                     int y_dpi) {
  const Line line = line_on(form.width, printer.line);
  RasterPage page;
  // The page is the whole form, not just its printable area. The width is rounded up to cover the
  // form's edge and the length down so that no row passes its end: 21000 by 29700 at 100 dpi is
  // 827 by 1169 pixels.
  page.width = static_cast<int>(ceil_div(std::int64_t{form.width} * x_dpi,
                                         kUnit));
  page.height = static_cast<int>(std::int64_t{form.length} * y_dpi / kUnit);
  page.x_dpi = x_dpi;
  page.y_dpi = y_dpi;
  page.left_in = static_cast<double>(line.left) / kUnit;
  page.line_in = static_cast<double>(line.length) / kUnit;
  page.form_length_in = static_cast<double>(form.length) / kUnit;
  return page;
}

namespace {

// The dpi a picture of `w` by `h` pixels is taken at to be scaled as
// asked on an area of `x` by `y`: fitted, the least whole dpi at which its
// pixels span no more than the area (w / dpi inches <= the area's width);
// filling, the most at which they span all of it.
std::int64_t picture_dpi(std::int64_t w, std::int64_t h, const Span& x,
                         const Span& y, Scaling scaling) {
  // Divides by the sizes of both spans, so fit_picture makes sure of a printable area first.
  switch (scaling) {
    case Scaling::none:
      // The picture's size plays no part; what spills over the area is cut by centre().
      return kPictureDpi;
    case Scaling::fill:
      // The smaller dpi makes the larger picture, so both ways are covered: 1000 by 500 pixels on
      // 2 by 2 in need 500 and 250 dpi, and at 250 the picture is 4 by 2 in. Rounding down or
      // capping the dpi only makes it spill further; the floor of 1 is for pictures with fewer
      // pixels than the area has inches.
      return std::clamp<std::int64_t>(
          std::min(w * kUnit / x.size(), h * kUnit / y.size()), 1,
          kMostSourceDpi);
    case Scaling::automatic:
    case Scaling::fit:
      break;
  }
  // The larger dpi, rounded up, keeps both ways inside: 1000 by 500 pixels on 2 by 2 in are taken
  // at 500 dpi and cover 2 by 1 in.
  return std::max({std::int64_t{1}, ceil_div(w * kUnit, x.size()),
                   ceil_div(h * kUnit, y.size())});
}

// Plain division rounds toward zero, which would shift a picture that starts left of the form: -7
// by 2 gives -4 here, not -3.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -ceil_div(-a, b);
}

// One way of the picture: `size` pixels centred on the area `span` at
// `dpi`, cut to it. Where its first pixel shown lands, which it is, and
// how many are shown; none when the area holds no whole pixel.
struct Cut {
  std::int64_t at = 0, from = 0, shown = 0;
};
// For 1000 pixels at 250 dpi on an area from 0.2 to 2.2 in, start is -200, first 50 and end 550:
// the picture lands at 50, from its pixel 250 on, with 500 pixels shown.
Cut centre(std::int64_t size, const Span& span, std::int64_t dpi) {
  // In pixels times kUnit: the area's first edge and half the room the
  // picture leaves in it (negative when it spills over), floored.
  const std::int64_t start =
      floor_div(span.from * dpi + (span.size() * dpi - size * kUnit) / 2, kUnit);
  // Both edges are rounded down as start is, so a picture that fits the area loses no pixel to
  // rounding.
  const std::int64_t first = span.from * dpi / kUnit;
  const std::int64_t end = span.to * dpi / kUnit;
  Cut cut;
  cut.at = std::max(start, first);
  cut.from = cut.at - start;
  // The max turns an end that lies before the start into no pixels rather than a negative count.
  cut.shown = std::max<std::int64_t>(
      0, std::min(start + size, end) - cut.at);
  return cut;
}

}  // namespace

Status fit_picture(int width, int height, const Form& form,
                   const PrinterForms& printer, PictureFit* fit,
                   Scaling scaling) {
  if (width < 1 || height < 1)
    return Status::error("Cannot print a picture of " + std::to_string(width) +
                         " by " + std::to_string(height) + " pixels");
  if (form.length > kLongestForm)
    return Status::error("Cannot fit a picture to a form " +
                         inches(form.length) + " in long: forms are at most " +
                         inches(kLongestForm) + " in");
  // Tested here as well, since a form may come without having been through check_job_media, and
  // the divisions in picture_dpi rely on it.
  if (form.width < 1 || form.length < 1 || !sides_print(form, printer.line) ||
      !ends_print(form))
    return Status::error("Cannot fit a picture to a form " +
                         inches(form.width) + " by " + inches(form.length) +
                         " in with margins of " + inches(form.left) + ", " +
                         inches(form.right) + ", " + inches(form.top) +
                         " and " + inches(form.bottom) +
                         " in (left, right, top, bottom): it leaves "
                         "no printable area");
  const Span x = across(form, printer.line);
  const Span y = down(form);
  const std::int64_t w = width, h = height;
  const std::int64_t dpi = picture_dpi(w, h, x, y, scaling);
  // Filling is capped at this limit already, but fitting is not: 8000 pixels across 4 in would
  // need 2000 dpi.
  if (dpi > kMostSourceDpi)
    return Status::error(
        "Cannot print a picture of " + std::to_string(width) + " by " +
        std::to_string(height) + " pixels: it needs " + std::to_string(dpi) +
        " dpi to fit the printable area of " + inches(x.size()) + " by " +
        inches(y.size()) + " in, and pictures are taken at up to " +
        std::to_string(kMostSourceDpi) + " dpi");
  // A row spans the whole form, so even a small picture can fail here when its dpi is high and the
  // form wide. The rounding is the same as form_page's.
  if (ceil_div(form.width * dpi, kUnit) > kMostRowPixels)
    return Status::error("Cannot print a picture on a form " +
                         inches(form.width) + " in wide at " +
                         std::to_string(dpi) + " dpi: rows are at most " +
                         std::to_string(kMostRowPixels) + " pixels");
  // One dpi serves both ways, which keeps the picture's shape.
  fit->page = form_page(form, printer, static_cast<int>(dpi),
                        static_cast<int>(dpi));
  const Cut across_cut = centre(w, x, dpi);
  const Cut down_cut = centre(h, y, dpi);
  // left and top count pixels of the page; from_x and from_y count pixels of the picture.
  fit->left = static_cast<int>(across_cut.at);
  fit->from_x = static_cast<int>(across_cut.from);
  fit->shown_width = static_cast<int>(across_cut.shown);
  fit->top = static_cast<int>(down_cut.at);
  fit->from_y = static_cast<int>(down_cut.from);
  fit->shown_height = static_cast<int>(down_cut.shown);
  // *fit is already filled in when this refuses the page, so it means something only on success.
  return check_page(fit->page);
}

Status fit_raster(const RasterHeader& header, const Form& form,
                  const PrinterForms& printer, RasterFit* fit) {
  if (header.bits_per_pixel != 8)
    return Status::error("Cannot print a raster of " +
                         std::to_string(header.bits_per_pixel) +
                         " bits a pixel: send 8-bit gray (sgray_8)");
  // Also makes the divisions by the dpi below possible.
  if (header.x_dpi < 1 || header.x_dpi > kMostSourceDpi || header.y_dpi < 1 ||
      header.y_dpi > kMostSourceDpi)
    return Status::error(
        "Cannot print a raster at " + std::to_string(header.x_dpi) + "x" +
        std::to_string(header.y_dpi) + " dpi: rasters are taken at 1 to " +
        std::to_string(kMostSourceDpi) + " dpi");
  // One byte a pixel, so a row may be longer than its pixels, with padding, but not shorter.
  if (header.bytes_per_line < header.width)
    return Status::error("Cannot print a raster whose rows of " +
                         std::to_string(header.width) + " pixels come in " +
                         std::to_string(header.bytes_per_line) + " bytes");
  if (header.width < 1 || header.width > kMostRowPixels || header.height < 1)
    return Status::error(
        "Cannot print a raster page of " + std::to_string(header.width) +
        " by " + std::to_string(header.height) + " pixels: rows are 1 to " +
        std::to_string(kMostRowPixels) + " pixels");
  // The lower bound matters for the cast below, which would turn a negative length into a huge
  // one.
  if (form.length < 1 || form.length > kLongestForm)
    return Status::error("Cannot print a raster on a form " +
                         inches(form.length) + " in long: forms are at most " +
                         inches(kLongestForm) + " in");
  // A form of 27940 at 300 dpi holds 3300 rows.
  const std::uint64_t rows_on_form =
      static_cast<std::uint64_t>(form.length) * header.y_dpi / kUnit;
  RasterPage& page = fit->page;
  page = RasterPage{};
  page.width = static_cast<int>(header.width);
  page.height = static_cast<int>(std::min(header.height, rows_on_form));
  page.x_dpi = static_cast<int>(header.x_dpi);
  page.y_dpi = static_cast<int>(header.y_dpi);
  page.ink_high = header.ink_high;
  // Across, the page is as wide as the raster's own pixels, whatever the form's width: 2550 pixels
  // at 300 dpi are 8.5 in.
  const double page_in = static_cast<double>(page.width) / page.x_dpi;
  // The line is held within what the head covers and then within the raster, so left_in below
  // cannot be negative: a line of 8 in on 8.5 in starts at 0.25.
  page.line_in = std::min(std::clamp(static_cast<double>(printer.line) / kUnit,
                                     0.0, kHeadLineInches),
                          page_in);
  page.left_in = (page_in - page.line_in) / 2;
  page.form_length_in = static_cast<double>(form.length) / kUnit;
  // The height was capped at the header's, so this cannot wrap: 3400 rows sent for a form of 3300
  // leave 100 for the caller to drop.
  fit->dropped_rows = header.height - static_cast<std::uint64_t>(page.height);
  return check_page(page);
}

}  // namespace zep
