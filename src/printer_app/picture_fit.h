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

// A picture of `width` by `height` pixels as large as the printable area
// lets it be, its shape kept, centred across the area and from the top
// margin down: the page it is drawn on (the whole form, at one resolution
// both ways, the least whole dpi that keeps the picture within the area)
// and where its first pixel lands.
struct PictureFit {
  RasterPage page;
  int left = 0;
  int top = 0;
};
// Fails on a form with no printable area, an empty picture, or one that
// needs more than kMostSourceDpi to fit.
Status fit_picture(int width, int height, const Form& form,
                   const PrinterForms& printer, PictureFit* fit);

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
