#ifndef ZEP_PRINTER_APP_PICTURE_FIT_H_
#define ZEP_PRINTER_APP_PICTURE_FIT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "printer_app/bit_image.h"
#include "util/status.h"

namespace zep {

// What a job's page may be on this printer. A client's margins, sizes and
// resolutions are checked against what the driver offers before the
// picture and raster code use them, and every size computed here is
// bounded: a picture's row lies within the page's row, and a page prints
// at most its form. Lengths are in 1/100 mm, as IPP gives them.
inline constexpr int kHundredthsOfMmPerInch = 2540;
// A printable area narrower or shorter than a tenth of an inch is none:
// no more than a speck of a picture would fit it.
inline constexpr int kLeastArea = kHundredthsOfMmPerInch / 10;

struct Resolution {
  int x_dpi = 0;
  int y_dpi = 0;
  bool operator==(const Resolution&) const = default;
};

// print-quality, which picks the resolution when the job names none (or
// one the printer does not offer): the first for draft, the middle one
// for normal, the last for high.
enum class PrintQuality { draft, normal, high };

// What the driver offers: the range of its forms' sizes, its own margins,
// the head's line and its resolutions in print-quality order (never
// empty).
struct PrinterForms {
  int least_width = 0;
  int most_width = 0;
  int least_length = 0;
  int most_length = 0;
  int side_margin = 0;  // left and right
  int end_margin = 0;   // top and bottom
  int line = static_cast<int>(kHeadLineInches * kHundredthsOfMmPerInch);
  std::vector<Resolution> resolutions;
};

// A form and its margins.
struct Form {
  int width = 0;
  int length = 0;
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

// The form and resolution a job prints with, each within what the printer
// offers, and what the job asked for that it did not get, for its log.
struct JobMedia {
  Form form;
  Resolution resolution;
  std::vector<std::string> changes;
};

// A size beyond the printer's forms is taken to the nearest it has;
// margins that are negative, beyond the form or leave less than
// kLeastArea across the head's line or down the form become the
// printer's; a resolution it does not offer becomes print-quality's.
JobMedia check_job_media(const Form& asked, Resolution resolution,
                         PrintQuality quality, const PrinterForms& printer);

// print-scaling, as IPP has it: `automatic` fits what has no size of its
// own (a picture) and what is larger than its form (a PDF page), and
// prints anything else at its size; `fit` makes it as large as the
// printable area lets it be, its shape kept; `fill` covers the printable
// area, what spills past it not printed (the head prints nothing past
// its line, so the area is what there is to fill); `none` prints it at
// its size. Each is centred on the printable area, and cut to it.
enum class Scaling { automatic, fit, fill, none };

// A picture's size when it is printed at its size: pictures carry no size
// we read, and this is what a screen's pixels come to on paper.
inline constexpr int kPictureDpi = 200;

// Where the printable area lies on a form, in 1/100 mm from its top left
// corner: within the margins, and across the head's line only.
struct Area {
  std::int64_t left = 0;
  std::int64_t right = 0;
  std::int64_t top = 0;
  std::int64_t bottom = 0;
  std::int64_t width() const { return right - left; }
  std::int64_t length() const { return bottom - top; }
};
Area printable_area(const Form& form, const PrinterForms& printer);

// The form as a page of `x_dpi` by `y_dpi` pixels, the head's line
// centred on it; its rows are the form's.
RasterPage form_page(const Form& form, const PrinterForms& printer, int x_dpi,
                     int y_dpi);

// A picture of `width` by `height` pixels scaled as `scaling` says: the
// page it is drawn on (the whole form, at one resolution both ways, the
// least whole dpi that keeps the picture within the area when it is
// fitted), where the first pixel shown lands and which of the picture's
// pixels are shown: all of them unless it is cut to the area.
struct PictureFit {
  RasterPage page;
  int left = 0;
  int top = 0;
  int from_x = 0;  // the first column and row shown
  int from_y = 0;
  int shown_width = 0;
  int shown_height = 0;
};
// Fails on a form with no printable area, an empty picture, or one that
// needs more than kMostSourceDpi to fit.
Status fit_picture(int width, int height, const Form& form,
                   const PrinterForms& printer, PictureFit* fit,
                   Scaling scaling = Scaling::fit);

// A client's raster page header, as far as printing it goes.
struct RasterHeader {
  std::uint64_t width = 0;  // pixels a row
  std::uint64_t height = 0;
  std::uint64_t bytes_per_line = 0;
  std::uint64_t bits_per_pixel = 0;
  std::uint64_t x_dpi = 0;
  std::uint64_t y_dpi = 0;
  bool ink_high = false;
};
// The client's page on the job's form, the printer's line centred on it;
// its rows past the form's end are dropped (`dropped_rows`). Fails on
// anything but 8-bit gray, a resolution beyond 1 to kMostSourceDpi, rows
// wider than kMostRowPixels or longer than the bytes the client sends.
struct RasterFit {
  RasterPage page;
  std::uint64_t dropped_rows = 0;
};
Status fit_raster(const RasterHeader& header, const Form& form,
                  const PrinterForms& printer, RasterFit* fit);

}  // namespace zep

#endif  // ZEP_PRINTER_APP_PICTURE_FIT_H_
