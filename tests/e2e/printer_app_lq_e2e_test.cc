// A 24-pin printer of the printer application's (the escp2-24 driver):
// its documents' pages at each quality drawn back by zep-preview as a
// 24-pin printer prints them and compared with the page sent as ink in
// tenth-inch cells; its text jobs listed as for a 9-pin printer, their
// forms fed in its own units; CUPS's IPP Everywhere tests.

#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "e2e/ink_cells.h"
#include "e2e/ipp_everywhere.h"
#include "e2e/printer_app_fixture.h"

namespace zep::testing {
namespace {

class LqPrinterAppTest : public PrinterAppTest {
 protected:
  static void SetUpTestSuite() {
    const fs::path root =
        fs::temp_directory_path() / ("zep_app_lq_" + std::to_string(getpid()));
    app_ =
        new PrinterApp(root, "file://" + (root / "out").string() + "?ext=prn",
                       {"-o", "driver=escp2-24"});
  }
};

// A Letter page of what a printer's graphics must get right, inside the
// printer's margins: large and small text, a frame, a circle, a dark gray
// bar; drawn at `dpi` as 8-bit gray, 255 white.
GrayPicture lq_test_page(int dpi) {
  const int width = static_cast<int>(8.5 * dpi), height = 11 * dpi;
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, dpi / 72.0, dpi / 72.0);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 28);
  cairo_move_to(cr, 72, 92);
  cairo_show_text(cr, "A test page for 24 pins");
  cairo_select_font_face(cr, "serif", CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  for (int k = 0; k <= 20; ++k) {
    cairo_move_to(cr, 72, 132 + 14 * k);
    const std::string line =
        "The quick brown fox jumps over the lazy dog, line " +
        std::to_string(k);
    cairo_show_text(cr, line.c_str());
  }
  cairo_set_line_width(cr, 3);
  cairo_arc(cr, 306, 572, 100, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, 36, 36, 540, 720);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  cairo_rectangle(cr, 72, 672, 468, 48);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  GrayPicture page;
  page.width = width, page.height = height;
  page.pixels.resize(static_cast<std::size_t>(width) * height);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* alpha = cairo_image_surface_get_data(surface);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      page.pixels[static_cast<std::size_t>(y) * width + x] =
          static_cast<unsigned char>(255 - alpha[y * stride + x]);
  cairo_surface_destroy(surface);
  return page;
}

// Part of `page`, from (x, y) pixels, `width` by `height`.
GrayPicture crop(const GrayPicture& page, int x, int y, int width, int height) {
  GrayPicture part;
  part.width = width, part.height = height;
  for (int r = 0; r < height; ++r)
    part.pixels.insert(
        part.pixels.end(),
        page.pixels.begin() + static_cast<long>(r + y) * page.width + x,
        page.pixels.begin() + static_cast<long>(r + y) * page.width + x +
            width);
  return part;
}

// A one-page Letter raster of `page`, PWG or Apple's.
void write_raster_page(const fs::path& file, cups_mode_t mode,
                       const GrayPicture& page, int dpi) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  cups_raster_t* raster = cupsRasterOpen(fd, mode);
  cups_page_header2_t header;
  cupsRasterInitPWGHeader(&header, pwgMediaForPWG("na_letter_8.5x11in"),
                          "sgray_8", dpi, dpi, "one-sided", "normal");
  cupsRasterWriteHeader2(raster, &header);
  for (int y = 0; y < page.height; ++y)
    cupsRasterWritePixels(raster,
                          const_cast<unsigned char*>(page.pixels.data()) +
                              static_cast<std::size_t>(y) * page.width,
                          header.cupsBytesPerLine);
  cupsRasterClose(raster);
  close(fd);
}

void write_jpeg_picture(const fs::path& file, const GrayPicture& picture) {
  write_gray_jpeg(
      file, picture.width, picture.height,
      [&](int x, int y) {
        return picture.pixels[static_cast<std::size_t>(y) * picture.width +
                              static_cast<std::size_t>(x)];
      },
      90);
}

void write_png_picture(const fs::path& file, const GrayPicture& picture) {
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_RGB24, picture.width, picture.height);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const unsigned char gray =
          picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
      std::uint32_t pixel = 0x010101u * gray;
      std::memcpy(data + y * stride + x * 4, &pixel, 4);
    }
  cairo_surface_mark_dirty(surface);
  cairo_surface_write_to_png(surface, file.c_str());
  cairo_surface_destroy(surface);
}

// What the printer's bytes hold: ESC * modes, and the 1/360-in steps.
struct Images {
  std::vector<int> modes;
  int fine_steps = 0;  // ESC ( v of an odd 1/360 in
};
Images images_of(const std::string& bytes) {
  Images images;
  for (std::size_t at = 0; (at = bytes.find("\x1b*", at)) != std::string::npos;
       at += 2)
    if (images.modes.empty() || images.modes.back() != bytes[at + 2])
      images.modes.push_back(bytes[at + 2]);
  for (std::size_t at = 0;
       (at = bytes.find(std::string("\x1b(v\x02\0\x01\0", 7), at)) !=
       std::string::npos;
       ++at)
    ++images.fine_steps;
  return images;
}

// `bytes` drawn by zep-preview, which tells a 24-pin stream by itself, and
// read back at `dpi`.
std::optional<GrayPicture> drawn_back(const std::string& bytes,
                                      const fs::path& work, int dpi) {
  write_file((work / "lq.prn").string(), bytes);
  int status = 0;
  const std::string said = command_output(
      std::string(ZEP_PREVIEW_BINARY) + " -o " + (work / "lq.pdf").string() +
          " " + (work / "lq.prn").string() + " 2>&1",
      &status);
  EXPECT_EQ(status, 0) << said;
  EXPECT_TRUE(said.find(": 1 page to ") != std::string::npos) << said;
  command_output("pdftoppm -gray -singlefile -r " + std::to_string(dpi) + " " +
                     (work / "lq.pdf").string() + " " + (work / "lq").string(),
                 &status);
  EXPECT_EQ(status, 0);
  return read_pgm((work / "lq.pgm").string());
}

// A PWG or Apple raster page and a PNG or JPEG picture at each quality
// print as 24-dot bit images
// of the quality's density (high quality's two passes 1/360 in apart) and
// draw back as the page sent: F1 of ink cells at least 0.9.
TEST_F(LqPrinterAppTest, DocumentsDrawBackAsTheirPagesAtEachQuality) {
  constexpr int kDpi = 180;
  const GrayPicture page = lq_test_page(kDpi);
  write_raster_page(app_->path("page.pwg"), CUPS_RASTER_WRITE_PWG, page, kDpi);
  write_raster_page(app_->path("page.urf"), CUPS_RASTER_WRITE_APPLE, page,
                    kDpi);
  // The picture fills the printable area, 8 by 10.5 in inside the margins
  // of 1/4 in, at the page's own scale.
  const GrayPicture picture =
      crop(page, kDpi / 4, kDpi / 4, 8 * kDpi, kDpi * 21 / 2);
  write_png_picture(app_->path("page.png"), picture);
  write_jpeg_picture(app_->path("page.jpg"), picture);
  const struct {
    int quality;
    int mode;  // of ESC * m
    bool two_passes;
  } qualities[] = {{3, 39, false}, {4, 40, false}, {5, 40, true}};
  const struct {
    const char* file;
    const char* format;
    const GrayPicture* reference;
  } documents[] = {{"page.pwg", "image/pwg-raster", &page},
                   {"page.urf", "image/urf", &page},
                   {"page.png", "image/png", &picture},
                   {"page.jpg", "image/jpeg", &picture}};
  for (const auto& q : qualities)
    for (const auto& d : documents) {
      SCOPED_TRACE(std::string(d.file) + " at print-quality " +
                   std::to_string(q.quality));
      const std::string bytes = print(
          d.file, d.format, app_->path(d.file),
          "  ATTR enum print-quality " + std::to_string(q.quality) + "\n");
      ASSERT_TRUE(bytes.starts_with("\x1b@")) << bytes.substr(0, 16);
      EXPECT_TRUE(bytes.ends_with("\f\x1b@"));
      const Images images = images_of(bytes);
      EXPECT_EQ(images.modes, std::vector<int>{q.mode});
      EXPECT_EQ(images.fine_steps > 0, q.two_passes);
      const std::optional<GrayPicture> drawn =
          drawn_back(bytes, app_->path(""), kDpi);
      ASSERT_TRUE(drawn);
      const CellAgreement a = agreement(*d.reference, *drawn, kDpi, kDpi);
      EXPECT_GE(a.f1, 0.9) << a.reference_cells << " cells of ink sent, "
                           << a.drawn_cells << " drawn";
      std::printf("%s at print-quality %d: F1 %.3f\n", d.file, q.quality, a.f1);
    }
}

// The lengths of the pages zep-preview draws from `bytes` as a 24-pin
// printer, in millimetres.
std::vector<double> drawn_lengths(const std::string& bytes,
                                  const fs::path& work) {
  write_file((work / "forms.prn").string(), bytes);
  int status = 0;
  const std::string pdf = (work / "forms.pdf").string();
  command_output(std::string(ZEP_PREVIEW_BINARY) + " --printer lq -o " + pdf +
                     " " + (work / "forms.prn").string(),
                 &status);
  EXPECT_EQ(status, 0);
  const std::string info = command_output("pdfinfo -f 1 -l 20 " + pdf, &status);
  EXPECT_EQ(status, 0) << info;
  std::istringstream said(info);
  std::vector<double> lengths;
  for (std::string line; std::getline(said, line);) {
    const std::size_t size = line.find(" size: ");
    if (line.starts_with("Page") && size != std::string::npos)
      lengths.push_back(std::stod(line.substr(line.find(" x ", size) + 3)) /
                        72 * 25.4);
  }
  return lengths;
}

// Text lists as for a 9-pin printer, zep-filter's bytes for the same job,
// letter quality by ESC x 1.
TEST_F(LqPrinterAppTest, TextListsAsForANinePinPrinter) {
  std::string lines;
  for (int i = 1; i <= 150; ++i)
    lines += "line " + std::to_string(i) + "\r\n";
  write_file(app_->path("doc.txt").string(), lines);
  const std::string letter =
      print("doc.txt", "text/plain", app_->path("doc.txt"),
            "  ATTR enum print-quality 5\n"
            "  ATTR keyword media na_letter_8.5x11in\n");
  EXPECT_EQ(letter, filter_listing("doc.txt", 1,
                                   "print-quality=5 media=na_letter_8.5x11in",
                                   app_->path("doc.txt")));
  EXPECT_NE(letter.find("\x1bx\x01"), std::string::npos);
}

// On forms the printer cannot hold (A4, 8 x 7.25 in), text and bit images
// feed each form to the next top in the 24-pin printer's 1/180 and 1/360
// in: zep-preview draws each page its form's length.
TEST_F(LqPrinterAppTest, FormsAreFedInItsOwnUnits) {
  std::string lines;
  for (int i = 1; i <= 150; ++i)
    lines += "line " + std::to_string(i) + "\r\n";
  write_file(app_->path("doc.txt").string(), lines);
  const struct {
    const char* media;
    int width, length;  // 1/100 mm
  } forms[] = {{"a4", 21000, 29700}, {"8x7.25in", 20320, 18415}};
  for (const auto& form : forms) {
    const std::string media =
        "  ATTR collection media-col {\n"
        "    MEMBER collection media-size {\n"
        "      MEMBER integer x-dimension " +
        std::to_string(form.width) + "\n      MEMBER integer y-dimension " +
        std::to_string(form.length) + "\n    }\n  }\n";
    const GrayPicture bars = [&] {
      GrayPicture page;
      page.width = form.width * 72 / 2540,
      page.height = form.length * 72 / 2540;
      page.pixels.assign(static_cast<std::size_t>(page.width) * page.height,
                         255);
      for (int y = 36; y < 44; ++y)
        std::fill_n(
            page.pixels.begin() + static_cast<long>(y) * page.width + 72, 72,
            0);
      return page;
    }();
    const fs::path raster = app_->path("forms.pwg");
    {
      const int fd = open(raster.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      cups_raster_t* out = cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
      cups_page_header2_t header;
      cupsRasterInitPWGHeader(&header, pwgMediaForSize(form.width, form.length),
                              "sgray_8", 72, 72, "one-sided", "normal");
      for (int page = 0; page < 3; ++page) {
        cupsRasterWriteHeader2(out, &header);
        for (int y = 0; y < bars.height; ++y)
          cupsRasterWritePixels(out,
                                const_cast<unsigned char*>(bars.pixels.data()) +
                                    static_cast<std::size_t>(y) * bars.width,
                                header.cupsBytesPerLine);
      }
      cupsRasterClose(out);
      close(fd);
    }
    const struct {
      const char* route;
      std::string bytes;
      std::size_t pages;  // or 0: the listing's
    } routes[] = {
        {"text", print("doc.txt", "text/plain", app_->path("doc.txt"), media),
         0},
        {"pwg",
         print("forms.pwg", "image/pwg-raster", raster,
               media + "  ATTR enum print-quality 5\n"),
         3},
    };
    for (const auto& route : routes) {
      SCOPED_TRACE(std::string(route.route) + " on " + form.media);
      const std::vector<double> lengths =
          drawn_lengths(route.bytes, app_->path(""));
      if (route.pages > 0) {
        EXPECT_EQ(lengths.size(), route.pages);
      } else {
        EXPECT_GE(lengths.size(), 3u);
      }
      for (double length : lengths)
        EXPECT_NEAR(length, form.length / 100.0, 0.15);
    }
  }
}

TEST_F(LqPrinterAppTest, PassesCupsIppEverywhereTests) {
  expect_everywhere_suite_passes(*app_, {180, 360});
}

}  // namespace
}  // namespace zep::testing
