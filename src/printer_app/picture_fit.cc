#include "printer_app/picture_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zep {
namespace {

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
Span across(const Form& form, int line_length) {
  const Line line = line_on(form.width, line_length);
  return {std::max<std::int64_t>(form.left, line.left),
          std::min<std::int64_t>(std::int64_t{form.width} - form.right,
                                 line.left + line.length)};
}
Span down(const Form& form) {
  return {form.top, std::int64_t{form.length} - form.bottom};
}

bool sides_print(const Form& form, int line) {
  return form.left >= 0 && form.right >= 0 &&
         across(form, line).size() >= kLeastArea;
}
bool ends_print(const Form& form) {
  return form.top >= 0 && form.bottom >= 0 && down(form).size() >= kLeastArea;
}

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

std::int64_t ceil_div(std::int64_t a, std::int64_t b) {
  return (a + b - 1) / b;
}

}  // namespace

JobMedia check_job_media(const Form& asked, Resolution resolution,
                         PrintQuality quality, const PrinterForms& printer) {
  JobMedia media;
  Form& form = media.form;
  form = asked;
  form.width = size_within(asked.width, printer.least_width, printer.most_width,
                           "x-dimension", media.changes);
  form.length = size_within(asked.length, printer.least_length,
                            printer.most_length, "y-dimension", media.changes);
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
  if (!offered.empty() &&
      std::find(offered.begin(), offered.end(), resolution) == offered.end()) {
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

Status fit_picture(int width, int height, const Form& form,
                   const PrinterForms& printer, PictureFit* fit) {
  if (width < 1 || height < 1)
    return Status::error("Cannot print a picture of " + std::to_string(width) +
                         " by " + std::to_string(height) + " pixels");
  if (form.length > kLongestForm)
    return Status::error("Cannot fit a picture to a form " +
                         inches(form.length) + " in long: forms are at most " +
                         inches(kLongestForm) + " in");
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
  // The least dpi at which the picture's pixels span no more than the
  // area: width / dpi inches <= the area's width, in whole numbers.
  const std::int64_t w = width, h = height;
  const std::int64_t dpi =
      std::max({std::int64_t{1}, ceil_div(w * kUnit, x.size()),
                ceil_div(h * kUnit, y.size())});
  if (dpi > kMostSourceDpi)
    return Status::error(
        "Cannot print a picture of " + std::to_string(width) + " by " +
        std::to_string(height) + " pixels: it needs " + std::to_string(dpi) +
        " dpi to fit the printable area of " + inches(x.size()) + " by " +
        inches(y.size()) + " in, and pictures are taken at up to " +
        std::to_string(kMostSourceDpi) + " dpi");
  const std::int64_t page_width = ceil_div(form.width * dpi, kUnit);
  if (page_width > kMostRowPixels)
    return Status::error("Cannot print a picture on a form " +
                         inches(form.width) + " in wide at " +
                         std::to_string(dpi) + " dpi: rows are at most " +
                         std::to_string(kMostRowPixels) + " pixels");
  const std::int64_t page_height = form.length * dpi / kUnit;

  const Line line = line_on(form.width, printer.line);
  RasterPage& page = fit->page;
  page = RasterPage{};
  page.width = static_cast<int>(page_width);
  page.height = static_cast<int>(page_height);
  page.x_dpi = page.y_dpi = static_cast<int>(dpi);
  page.left_in = static_cast<double>(line.left) / kUnit;
  page.line_in = static_cast<double>(line.length) / kUnit;
  page.form_length_in = static_cast<double>(form.length) / kUnit;
  // In pixels times kUnit: the area's left edge and half the room the
  // picture leaves in it, floored to a pixel. w * kUnit <= x.size() * dpi
  // keeps the picture's right edge within the area's.
  fit->left = static_cast<int>(
      (x.from * dpi + (x.size() * dpi - w * kUnit) / 2) / kUnit);
  fit->top = static_cast<int>(
      std::min((y.from * dpi + kUnit / 2) / kUnit, page_height - h));
  return check_page(page);
}

Status fit_raster(const RasterHeader& header, const Form& form,
                  const PrinterForms& printer, RasterFit* fit) {
  if (header.bits_per_pixel != 8)
    return Status::error("Cannot print a raster of " +
                         std::to_string(header.bits_per_pixel) +
                         " bits a pixel: send 8-bit gray (sgray_8)");
  if (header.x_dpi < 1 || header.x_dpi > kMostSourceDpi || header.y_dpi < 1 ||
      header.y_dpi > kMostSourceDpi)
    return Status::error(
        "Cannot print a raster at " + std::to_string(header.x_dpi) + "x" +
        std::to_string(header.y_dpi) + " dpi: rasters are taken at 1 to " +
        std::to_string(kMostSourceDpi) + " dpi");
  if (header.bytes_per_line < header.width)
    return Status::error("Cannot print a raster whose rows of " +
                         std::to_string(header.width) + " pixels come in " +
                         std::to_string(header.bytes_per_line) + " bytes");
  if (header.width < 1 || header.width > kMostRowPixels || header.height < 1)
    return Status::error(
        "Cannot print a raster page of " + std::to_string(header.width) +
        " by " + std::to_string(header.height) + " pixels: rows are 1 to " +
        std::to_string(kMostRowPixels) + " pixels");
  if (form.length < 1 || form.length > kLongestForm)
    return Status::error("Cannot print a raster on a form " +
                         inches(form.length) + " in long: forms are at most " +
                         inches(kLongestForm) + " in");
  const std::uint64_t rows_on_form =
      static_cast<std::uint64_t>(form.length) * header.y_dpi / kUnit;
  RasterPage& page = fit->page;
  page = RasterPage{};
  page.width = static_cast<int>(header.width);
  page.height = static_cast<int>(std::min(header.height, rows_on_form));
  page.x_dpi = static_cast<int>(header.x_dpi);
  page.y_dpi = static_cast<int>(header.y_dpi);
  page.ink_high = header.ink_high;
  const double page_in = static_cast<double>(page.width) / page.x_dpi;
  page.line_in = std::min(std::clamp(static_cast<double>(printer.line) / kUnit,
                                     0.0, kHeadLineInches),
                          page_in);
  page.left_in = (page_in - page.line_in) / 2;
  page.form_length_in = static_cast<double>(form.length) / kUnit;
  fit->dropped_rows = header.height - static_cast<std::uint64_t>(page.height);
  return check_page(page);
}

}  // namespace zep
