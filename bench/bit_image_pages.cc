// The bit-image conversion alone, for bench/run: the pages of a CUPS
// raster file of 8-bit gray turned into ESC/P as zep-printer-app turns a
// client's pages, and the bench's page written as a raster, in 8-bit gray
// for it or 1-bit black for CUPS's own 9-pin driver (rastertoepson).
//
// Usage: zep_bit_image_pages write X_DPI Y_DPI BITS PAGES FILE
//        zep_bit_image_pages convert X_DPI Y_DPI FILE [24] > out.prn
// where convert's X_DPI and Y_DPI are the head's density, as print-quality
// chooses it, of a 9-pin head or, with 24, a 24-pin one.

#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "printer_app/bit_image.h"

namespace {

// The bench's page, gray (0 black, 255 white) at a place in inches: a gray
// ramp of ten patches, a black disc, and bars as thin as strokes of text.
int page_gray(double x, double y) {
  if (y >= 1 && y < 3 && x >= 0.5 && x < 8) {
    const int patch = static_cast<int>((x - 0.5) / 0.75);
    return static_cast<int>(std::lround(255 * (1 - (patch + 1) / 10.0)));
  }
  if (std::hypot(x - 4.25, y - 5) < 1.5)
    return 0;
  if (y >= 7 && y < 10 && x >= 0.5 && x < 8) {
    const double cell = std::fmod(x - 0.5, 0.1), line = std::fmod(y - 7, 0.2);
    return cell < 0.012 || (line < 0.014 && std::fmod(x, 0.9) < 0.6) ? 0 : 255;
  }
  return 255;
}

// An ordered 4x4 dither of the page, for the 1-bit raster.
bool inked(int x, int y, int gray) {
  static const int kMatrix[4][4] = {
      {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (255 - gray) * 16 / 256 > kMatrix[y & 3][x & 3];
}

int write_pages(int x_dpi, int y_dpi, int bits, int pages, const char* path) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    std::perror(path);
    return 1;
  }
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE);
  cups_page_header2_t header;
  std::memset(&header, 0, sizeof(header));
  header.HWResolution[0] = static_cast<unsigned>(x_dpi);
  header.HWResolution[1] = static_cast<unsigned>(y_dpi);
  header.PageSize[0] = 612;
  header.PageSize[1] = 792;
  header.cupsWidth = static_cast<unsigned>(8.5 * x_dpi);
  header.cupsHeight = static_cast<unsigned>(11 * y_dpi);
  header.cupsBitsPerColor = static_cast<unsigned>(bits);
  header.cupsBitsPerPixel = static_cast<unsigned>(bits);
  header.cupsBytesPerLine = (header.cupsWidth * bits + 7) / 8;
  header.cupsColorOrder = CUPS_ORDER_CHUNKED;
  header.cupsColorSpace = bits == 1 ? CUPS_CSPACE_K : CUPS_CSPACE_SW;
  header.cupsNumColors = 1;
  header.NumCopies = 1;
  std::vector<std::vector<unsigned char>> rows(header.cupsHeight);
  for (unsigned y = 0; y < header.cupsHeight; ++y) {
    rows[y].assign(header.cupsBytesPerLine, bits == 1 ? 0 : 255);
    for (unsigned x = 0; x < header.cupsWidth; ++x) {
      const int gray = page_gray(double(x) / x_dpi, double(y) / y_dpi);
      if (bits == 8)
        rows[y][x] = static_cast<unsigned char>(gray);
      else if (inked(static_cast<int>(x), static_cast<int>(y), gray))
        rows[y][x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
  }
  for (int page = 0; page < pages; ++page) {
    cupsRasterWriteHeader2(raster, &header);
    for (const auto& row : rows)
      cupsRasterWritePixels(raster, const_cast<unsigned char*>(row.data()),
                            header.cupsBytesPerLine);
  }
  cupsRasterClose(raster);
  close(fd);
  return 0;
}

// Each page as zep-printer-app prints a Letter page: the head's line 1/4
// in from the paper's edge.
int convert(const zep::BitImageMode& mode, const char* path) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) {
    std::perror(path);
    return 1;
  }
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_READ);
  cups_page_header2_t header;
  int pages = 0;
  while (cupsRasterReadHeader2(raster, &header)) {
    zep::RasterPage page;
    page.width = static_cast<int>(header.cupsWidth);
    page.height = static_cast<int>(header.cupsHeight);
    page.x_dpi = static_cast<int>(header.HWResolution[0]);
    page.y_dpi = static_cast<int>(header.HWResolution[1]);
    page.ink_high = header.cupsColorSpace == CUPS_CSPACE_K;
    page.left_in = 0.25;
    page.form_length_in = 11;
    zep::BitImagePage printed(page, mode, [](std::string_view bytes) {
      return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    });
    std::vector<unsigned char> row(header.cupsBytesPerLine);
    for (unsigned y = 0; y < header.cupsHeight; ++y) {
      if (cupsRasterReadPixels(raster, row.data(), header.cupsBytesPerLine) !=
          header.cupsBytesPerLine)
        break;
      printed.add_row(row.data());
    }
    if (!printed.finish())
      return 1;
    ++pages;
  }
  cupsRasterClose(raster);
  close(fd);
  return pages > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::string(argv[1]) == "write")
    return write_pages(std::atoi(argv[2]), std::atoi(argv[3]),
                       std::atoi(argv[4]) == 1 ? 1 : 8, std::atoi(argv[5]),
                       argv[6]);
  if ((argc == 5 || (argc == 6 && std::string(argv[5]) == "24")) &&
      std::string(argv[1]) == "convert")
    return convert(zep::bit_image_mode(argc == 6
                                           ? zep::PrintHead::twenty_four_pin
                                           : zep::PrintHead::nine_pin,
                                       std::atoi(argv[2]), std::atoi(argv[3])),
                   argv[4]);
  std::fprintf(stderr,
               "usage: zep_bit_image_pages write X_DPI Y_DPI BITS PAGES FILE\n"
               "       zep_bit_image_pages convert X_DPI Y_DPI FILE [24] > "
               "out.prn\n");
  return 2;
}
