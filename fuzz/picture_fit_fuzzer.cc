// The printer application's page fitting on hostile job attributes and
// raster headers: the media a job asks for is taken within the FX-850's
// forms, a picture's rows lie within the page's and the area's, a page is
// no longer than its form, and the bit image printed from it feeds at most
// the form, its rows written into buffers of exactly the page's width;
// scaled as print-scaling says, pictures and PDF pages show only what
// lies on the printable area.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "printer_app/bit_image.h"
#include "printer_app/pdf_document.h"
#include "printer_app/picture_fit.h"
#include "printer_app/fx850_forms.h"
#include "property.h"

namespace {

using zep::fuzzing::check;

// Forms are measured in hundredths of a millimetre and pages in pixels, so the checks below
// cross-multiply: pixels * kUnit against hundredths * dpi. Nothing is divided, so nothing is
// rounded, and 64 bits hold the products of 32-bit values.
constexpr std::int64_t kUnit = zep::kHundredthsOfMmPerInch;
// Pages larger than this are fitted but not printed: a run stays fast.
constexpr std::int64_t kMostPrintedPixels = 1 << 16;

// Deals the input out as fixed-size values. Once the bytes run out it gives zeros, so an input of
// any length, even none, fills every field.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size) {}
  // Little-endian: the bytes 01 02 00 00 give 513. Each byte is widened to unsigned before the
  // shift, as a high byte shifted by 24 could overflow an int.
  std::uint32_t word() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
      value |= static_cast<std::uint32_t>(byte()) << (8 * i);
    return value;
  }
  // Keeps all 32 bits, so negative and extreme measures come up too: four FF bytes give -1.
  int integer() { return static_cast<int>(word()); }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  // Borrowed from the caller, so an Input must not outlive the call that made it.
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The printable area across the head's line and down the form, computed
// here on its own.
struct Area {
  // Edges, not margins: right and bottom are also measured from the form's left and top edges. On
  // a form that was not checked they can lie before left and top.
  std::int64_t left, right, top, bottom;
};
Area area_of(const zep::Form& form, int line) {
  const std::int64_t length = std::min<std::int64_t>(line, form.width);
  const std::int64_t line_left = (form.width - length) / 2;
  // Widened before the subtraction, since an unchecked form can hold margins that would overflow
  // an int.
  return {std::max<std::int64_t>(form.left, line_left),
          std::min<std::int64_t>(std::int64_t{form.width} - form.right,
                                 line_left + length),
          form.top, std::int64_t{form.length} - form.bottom};
}

bool same(const zep::Form& a, const zep::Form& b) {
  return a.width == b.width && a.length == b.length && a.left == b.left &&
         a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}

// The paper a bit-image page feeds, in the mode's feed units, walking its
// commands.
long fed(const std::string& bytes, const zep::BitImageMode& mode) {
  long feed = 0;
  // Past the end this reads as 0, so a command cut short is still walked without reading outside
  // the string. The unsigned cast keeps bytes from 0x80 up from turning negative in the sums.
  const auto at = [&](std::size_t i) {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
  };
  for (std::size_t i = 0; i < bytes.size();) {
    if (at(i) != 0x1b) {
      check(at(i) == '\r' || at(i) == '\f', "only CR and FF between commands");
      ++i;
    } else if (at(i + 1) == 'J') {
      // The operand counts whole feeds, so it is multiplied into the mode's finer units: 10 at two
      // steps a feed adds 20.
      feed += at(i + 2) * mode.feeds.steps_a_feed;
      i += 3;
    } else if (at(i + 1) == '(') {
      check(at(i + 2) == 'v' && at(i + 3) == 2 && at(i + 4) == 0,
            "only ESC ( v of two bytes");
      check(mode.feeds.steps_a_feed > 1, "ESC ( v only on a 24-pin head");
      // This operand is already in feed units, low byte first: 10 and 1 add 266.
      feed += at(i + 5) + 256 * at(i + 6);
      i += 7;
    } else if (at(i + 1) == '$') {
      // Moves the head across the line only, so its four bytes add no feed.
      i += 4;
    } else {
      check(at(i + 1) == '*', "only ESC J, ESC ( v, ESC $ and ESC * on a page");
      check(at(i + 2) == mode.escp_mode, "the mode's own density");
      // Five bytes of command, then the columns' data: counts 44 and 1 mean 300 columns, which at
      // 3 bytes a column makes 905 bytes to step over. The data has to be skipped by length,
      // because a 0x1b within it is dots and not a command.
      i += 5 + (at(i + 3) + 256u * at(i + 4)) *
                   static_cast<unsigned>(mode.column_bytes());
    }
  }
  return feed;
}

// Prints `rows` rows of `page` into a buffer of exactly its width, the
// columns [ink_from, ink_to) black: the page feeds no more than its form.
void print(const zep::RasterPage& page, const zep::BitImageMode& mode,
           std::int64_t rows, int ink_from, int ink_to) {
  // The product is taken in 64 bits, before a row is allocated or a loop starts.
  if (static_cast<std::int64_t>(page.width) * rows > kMostPrintedPixels)
    return;
  std::string out;
  zep::BitImagePage printed(page, mode, [&](std::string_view bytes) {
    out.append(bytes);
    return true;
  });
  // 255 is white and 0 black. The buffer has no spare bytes, so a read one past the row is one
  // AddressSanitizer can report.
  std::vector<unsigned char> row(static_cast<std::size_t>(page.width), 255);
  // An empty range leaves the row white; a reversed one would turn into a huge size for memset.
  if (ink_to > ink_from)
    std::memset(row.data() + ink_from, 0,
                static_cast<std::size_t>(ink_to - ink_from));
  for (std::int64_t y = 0; y < rows; ++y)
    check(printed.add_row(row.data()), "a checked page takes every row");
  check(printed.finish(), "a checked page prints");
  // 100 rows on a page 40 high must drop 60; a page given no more rows than its height must drop
  // none.
  check(printed.dropped_rows() ==
            static_cast<std::uint64_t>(
                rows - std::min<std::int64_t>(rows, page.height)),
        "the rows past the page are the ones dropped");
  // The limit is the form's length in feed units with three whole feeds of slack.
  check(fed(out, mode) <= page.form_length_in * mode.feeds.per_inch +
                              3 * mode.feeds.steps_a_feed,
        "a page feeds at most its form");
}

void check_media(const zep::Form& asked, zep::Resolution resolution,
                 const zep::JobMedia& media, const zep::PrinterForms& forms) {
  const zep::Form& form = media.form;
  check(form.width >= forms.least_width && form.width <= forms.most_width &&
            form.length >= forms.least_length &&
            form.length <= forms.most_length,
        "the form is one of the printer's sizes");
  // Measured on the form as settled, not as asked, and with the line of the same forms that
  // check_job_media() was given.
  const Area area = area_of(form, forms.line);
  check(form.left >= 0 && form.right >= 0 && form.top >= 0 && form.bottom >= 0,
        "no margin is negative");
  check(area.right - area.left >= zep::kLeastArea &&
            area.bottom - area.top >= zep::kLeastArea,
        "the margins leave a printable area");
  bool offered = false;
  for (const zep::Resolution& r : forms.resolutions)
    offered |= r == media.resolution;
  check(offered, "the resolution is one the printer offers");
  // Holds both ways: a form or resolution altered without a message fails, and so does a message
  // when both came back as asked.
  check(media.changes.empty() ==
            (same(form, asked) && media.resolution == resolution),
        "every change is said, and only changes");
}

// form_checked says that the form came from check_job_media(). Only then must a refusal be
// explained by the picture's size; any other form may be refused for its own measures.
void check_picture(int width, int height, const zep::Form& form,
                   const zep::PrinterForms& forms,
                   const zep::BitImageMode& mode, bool form_checked) {
  zep::PictureFit fit;
  const zep::Status fitted = zep::fit_picture(width, height, form, forms, &fit);
  const Area area = area_of(form, forms.line);
  if (!fitted.ok()) {
    check(!fitted.message().empty(), "a refusal says why");
    if (form_checked && width > 0 && height > 0)
      check(std::int64_t{width} * kUnit >
                    (area.right - area.left) * zep::kMostSourceDpi ||
                std::int64_t{height} * kUnit >
                    (area.bottom - area.top) * zep::kMostSourceDpi,
            "a picture is refused on the printer's form only when it needs "
            "more than the finest resolution");
    return;
  }
  const zep::RasterPage& page = fit.page;
  // Copied to 64 bits so that the sums and products below can't overflow an int.
  const std::int64_t dpi = page.x_dpi, w = width, h = height;
  check(page.y_dpi == dpi && dpi >= 1 && dpi <= zep::kMostSourceDpi,
        "one resolution, within bounds");
  check(zep::check_page(page).ok(), "the page is one BitImagePage prints");
  check(fit.left >= 0 && fit.left + w <= page.width,
        "the picture's row lies within the page's");
  check(fit.top >= 0 && fit.top + h <= page.height,
        "the picture's rows lie within the page's");
  check(std::int64_t{page.height} * kUnit <= std::int64_t{form.length} * dpi,
        "the page is no longer than its form");
  // The right edge is exact, while the left may start up to one pixel early, as kUnit is one pixel
  // in these products. With area.left 340 at 100 dpi the edge falls at 13.39 pixels, so 13 passes
  // and 12 fails.
  check((fit.left + w) * kUnit <= area.right * dpi &&
            fit.left * kUnit >= area.left * dpi - kUnit,
        "the picture lies across the area, to the pixel");
  // The top has the same pixel of tolerance, and the bottom may run over by half a pixel.
  check(fit.top * kUnit >= area.top * dpi - kUnit &&
            (fit.top + h) * kUnit <= area.bottom * dpi + kUnit / 2,
        "the picture lies down the area, to the pixel");
  // The resolution must be the lowest that fits: one dpi less has to overflow at least one side. A
  // picture 800 wide on an area of 20320 fits at 100 dpi, and at 99 it gives 2032000 against
  // 2011680, which is too wide.
  check(dpi == 1 || w * kUnit > (area.right - area.left) * (dpi - 1) ||
            h * kUnit > (area.bottom - area.top) * (dpi - 1),
        "no coarser resolution keeps the picture within the area");
  print(page, mode, page.height, fit.left, fit.left + width);
}

// Scaled any way, the part of the picture shown lies within it, within
// the page's rows and on the area.
void check_scaled_picture(int width, int height, const zep::Form& form,
                          const zep::PrinterForms& forms,
                          zep::Scaling scaling) {
  // A refusal ends the check without a look at its message, which check_picture() covers for
  // unscaled fits.
  zep::PictureFit fit;
  if (!zep::fit_picture(width, height, form, forms, &fit, scaling).ok())
    return;
  const zep::RasterPage& page = fit.page;
  const std::int64_t dpi = page.x_dpi;
  const Area area = area_of(form, forms.line);
  // The part shown may be empty, but it may not reach outside the picture. Each sum is widened
  // first, so that two large ints can't wrap into a passing value.
  check(fit.from_x >= 0 && fit.from_y >= 0 && fit.shown_width >= 0 &&
            fit.shown_height >= 0 &&
            std::int64_t{fit.from_x} + fit.shown_width <= width &&
            std::int64_t{fit.from_y} + fit.shown_height <= height,
        "the part shown is of the picture");
  check(fit.left >= 0 && std::int64_t{fit.left} + fit.shown_width <= page.width &&
            fit.top >= 0 &&
            std::int64_t{fit.top} + fit.shown_height <= page.height,
        "the part shown lies within the page");
  // Picture pixels and page pixels are counted one to one, so shown_width serves for both. Unlike
  // in check_picture(), the right and bottom edges have no tolerance here, and the left and top
  // are held only to the page.
  check((std::int64_t{fit.left} + fit.shown_width) * kUnit <= area.right * dpi &&
            (std::int64_t{fit.top} + fit.shown_height) * kUnit <=
                area.bottom * dpi,
        "the part shown ends on the area");
}

// A PDF page of any size renders only dots on the area of the form's
// page at the head's grid.
void check_pdf_plan(const zep::PdfPageSize& size, zep::Scaling scaling,
                    const zep::Form& form, const zep::PrinterForms& forms,
                    const zep::BitImageMode& mode) {
  zep::PdfPagePlan plan;
  if (!zep::plan_pdf_page(size, scaling, form, forms, mode, &plan).ok())
    return;
  // The same form laid out at the mode's own dpi, so its pixels can be compared directly with the
  // plan's dots.
  const zep::RasterPage page =
      zep::form_page(form, forms, mode.x_dpi, mode.y_dpi);
  const Area area = area_of(form, forms.line);
  check(plan.x_res > 0 && plan.y_res > 0, "a page renders at some resolution");
  check(plan.crop_x >= 0 && plan.crop_y >= 0 && plan.crop_width >= 1 &&
            plan.crop_height >= 1,
        "a page renders some of itself");
  // All four edges are exact, each with the dpi of its own direction, since a grid such as 360 by
  // 180 differs between them. With area.left 340 at 360 dpi the edge falls at 48.19 dots, so at_x
  // must be at least 49.
  check(std::int64_t{plan.at_x} * kUnit >= area.left * mode.x_dpi &&
            (std::int64_t{plan.at_x} + plan.crop_width) * kUnit <=
                area.right * mode.x_dpi &&
            std::int64_t{plan.at_y} * kUnit >= area.top * mode.y_dpi &&
            (std::int64_t{plan.at_y} + plan.crop_height) * kUnit <=
                area.bottom * mode.y_dpi,
        "what is rendered lies on the area");
  check(std::int64_t{plan.at_x} + plan.crop_width <= page.width &&
            std::int64_t{plan.at_y} + plan.crop_height <= page.height,
        "what is rendered lies within the form's page");
}

void check_raster(const zep::RasterHeader& header, const zep::Form& form,
                  const zep::PrinterForms& forms,
                  const zep::BitImageMode& mode) {
  zep::RasterFit fit;
  const zep::Status fitted = zep::fit_raster(header, form, forms, &fit);
  if (!fitted.ok()) {
    check(!fitted.message().empty(), "a refusal says why");
    return;
  }
  const zep::RasterPage& page = fit.page;
  check(zep::check_page(page).ok(), "the page is one BitImagePage prints");
  // The width is kept whole or the raster is refused; only rows may be dropped. A negative page
  // width would become huge in the cast and fail here.
  check(static_cast<std::uint64_t>(page.width) == header.width &&
            header.width <= header.bytes_per_line,
        "a row is read within the bytes the client sends");
  // A header of 3000 rows on a page of 2000 must report 1000 dropped. The sum is in 64 bits, so it
  // can't wrap round to the right answer.
  check(static_cast<std::uint64_t>(page.height) <= header.height &&
            static_cast<std::uint64_t>(page.height) + fit.dropped_rows ==
                header.height,
        "the rows printed and dropped are the client's");
  check(std::int64_t{page.height} * kUnit <=
            std::int64_t{form.length} * page.y_dpi,
        "the page is no longer than its form");
  // Up to 64 rows past the page are sent, enough to exercise dropping without looping over a
  // header's four billion rows. The left half of each row is black.
  print(page, mode,
        std::min<std::int64_t>(static_cast<std::int64_t>(header.height),
                               std::int64_t{page.height} + 64),
        0, page.width / 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // The order of the reads below is the format of the saved inputs: moving or inserting one
  // changes what each of them means.
  Input in(data, size);
  zep::Form asked;
  asked.width = in.integer();
  asked.length = in.integer();
  asked.left = in.integer();
  asked.right = in.integer();
  asked.top = in.integer();
  asked.bottom = in.integer();
  // Braces evaluate their items left to right, so x is read before y; function arguments would
  // carry no such promise.
  const zep::Resolution resolution{in.integer(), in.integer()};
  const auto quality = static_cast<zep::PrintQuality>(in.byte() % 3);
  const int width = in.integer();
  const int height = in.integer();
  zep::RasterHeader header;
  header.width = in.word();
  header.height = in.word();
  header.bytes_per_line = in.word();
  header.bits_per_pixel = in.word();
  header.x_dpi = in.word();
  header.y_dpi = in.word();
  header.ink_high = in.byte() & 1;
  const auto scaling = static_cast<zep::Scaling>(in.byte() % 4);
  // Sixteenths give fractional and negative page sizes: 9800 becomes 612.5.
  const zep::PdfPageSize pdf_page{in.integer() / 16.0, in.integer() / 16.0};
  // Last, so that inputs made before the 24-pin head print on the FX-850.
  const zep::PrintHead head = in.byte() & 1 ? zep::PrintHead::twenty_four_pin
                                            : zep::PrintHead::nine_pin;

  zep::PrinterForms forms = zep::testing::fx850_forms();
  // Must come before check_job_media(), which picks from these resolutions.
  if (head == zep::PrintHead::twenty_four_pin)
    forms.resolutions = {{180, 180}, {360, 180}, {360, 360}};
  const zep::JobMedia media =
      zep::check_job_media(asked, resolution, quality, forms);
  check_media(asked, resolution, media, forms);
  // Built from the settled resolution, which check_media() has just found among those offered, and
  // never from the raw one asked for. The checks on the unchecked form use this mode too.
  const zep::BitImageMode mode = zep::bit_image_mode(
      head, media.resolution.x_dpi, media.resolution.y_dpi);
  check_picture(width, height, media.form, forms, mode, true);
  // The fitting trusts no form it is given, checked or not.
  check_picture(width, height, asked, forms, mode, false);
  check_scaled_picture(width, height, media.form, forms, scaling);
  check_scaled_picture(width, height, asked, forms, scaling);
  check_pdf_plan(pdf_page, scaling, media.form, forms, mode);
  check_raster(header, media.form, forms, mode);
  check_raster(header, asked, forms, mode);
  return 0;
}
