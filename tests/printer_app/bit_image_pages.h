// A page of a client's, printed as bit images, for the bit-image tests.
#ifndef ZEP_TESTS_PRINTER_APP_BIT_IMAGE_PAGES_H_
#define ZEP_TESTS_PRINTER_APP_BIT_IMAGE_PAGES_H_

#include <string>
#include <string_view>
#include <vector>

#include "printer_app/bit_image.h"

namespace zep {

// A Letter page at the client's resolution, white, with `paint` deciding
// each pixel's gray from its place in inches.
template <typename Paint>
std::string print_page(int x_dpi, int y_dpi, const BitImageMode& mode,
                       Paint paint, bool* write_ok = nullptr,
                       int fail_after_writes = -1) {
  RasterPage page;
  page.width = static_cast<int>(8.5 * x_dpi);
  page.height = 11 * y_dpi;
  page.x_dpi = x_dpi;
  page.y_dpi = y_dpi;
  page.left_in = 0.25;
  std::string out;
  int writes = 0;
  BitImagePage printed(page, mode, [&](std::string_view bytes) {
    if (fail_after_writes >= 0 && writes++ >= fail_after_writes)
      return false;
    out.append(bytes);
    return true;
  });
  std::vector<unsigned char> row(static_cast<std::size_t>(page.width));
  bool ok = true;
  for (int y = 0; y < page.height && ok; ++y) {
    for (int x = 0; x < page.width; ++x)
      row[x] = paint(double(x) / x_dpi, double(y) / y_dpi);
    ok = printed.add_row(row.data());
  }
  ok = ok && printed.finish();
  if (write_ok)
    *write_ok = ok;
  return out;
}

}  // namespace zep

#endif  // ZEP_TESTS_PRINTER_APP_BIT_IMAGE_PAGES_H_
