// What real clients send, end to end: each client's request shape (the
// ipptool files in e2e/ipp), its document made the way the client makes
// it, printed by zep-printer-app and drawn back by zep-preview: every page
// lands at its place and size on its form, at the density of its
// print-quality, at whatever resolution the client drew it.

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "e2e/printer_app_fixture.h"

namespace zep::testing {
namespace {

constexpr double kPlacement = 0.05;  // inches a mark may land off its place

// A form and its margins, in 1/100 mm, as a client's media-col gives them.
struct ClientForm {
  const char* name;
  const char* ppd_name;  // its PageSize in a CUPS queue's PPD
  int width;
  int length;
  int side = 635;
  int end = 635;
  double width_in() const { return width / 2540.0; }
  double length_in() const { return length / 2540.0; }
};

const ClientForm kLetter{"letter", "Letter", 21590, 27940};
const ClientForm kA4{"a4", "A4", 21000, 29700};
const ClientForm kFanfold12{"fan-fold 8.5x12", "FanFoldGerman", 21590, 30480};
// A custom size, as a client's custom form sends it.
const ClientForm kCustom{"custom 8x7.25", "Custom.8x7.25in", 20320, 18415};

// A black square of the page: where the client drew it, inches.
struct Mark {
  double left, top, size;
};

// The marks of page `page` (1 up) of a form: a half-inch square an inch in
// from each corner, a quarter-inch one half an inch in from the top left
// and the bottom right corners (near the printable area's edges), and one
// quarter-inch square a page number along the top, so that the pages'
// order shows.
std::vector<Mark> page_marks(const ClientForm& form, int page) {
  const double w = form.width_in(), l = form.length_in();
  std::vector<Mark> marks = {{1, 1, 0.5},       {w - 1.5, 1, 0.5},
                             {1, l - 1.5, 0.5}, {w - 1.5, l - 1.5, 0.5},
                             {0.5, 0.5, 0.25},  {w - 0.75, l - 0.75, 0.25}};
  for (int n = 0; n < page; ++n)
    marks.push_back({2.25 + 0.5 * n, 1.25, 0.25});
  return marks;
}

// A 50% gray block in the middle of every page: its density shows.
struct Block {
  double left, top, right, bottom;
};
Block gray_block(const ClientForm& form) {
  const double cx = form.width_in() / 2, cy = form.length_in() / 2;
  return {cx - 1.5, cy - 1, cx + 1.5, cy + 1};
}

int paint_page(const ClientForm& form, int page, double x, double y) {
  for (const Mark& m : page_marks(form, page))
    if (x >= m.left && x < m.left + m.size && y >= m.top && y < m.top + m.size)
      return 0;
  const Block b = gray_block(form);
  if (x >= b.left && x < b.right && y >= b.top && y < b.bottom)
    return 128;
  return 255;
}

// A client's raster document: `pages` pages of the form at `x_dpi` by
// `y_dpi`, 8-bit gray, as PWG raster or Apple raster (whose header holds
// one resolution: rows drawn at half of it are sent twice, as CUPS sends
// a draft page).
void write_client_raster(const fs::path& file, bool apple,
                         const ClientForm& form, int x_dpi, int y_dpi,
                         int pages) {
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  cups_raster_t* raster = cupsRasterOpen(
      fd, apple ? CUPS_RASTER_WRITE_APPLE : CUPS_RASTER_WRITE_PWG);
  const int repeat = apple ? x_dpi / y_dpi : 1;
  cups_page_header2_t header;
  cupsRasterInitPWGHeader(&header, pwgMediaForSize(form.width, form.length),
                          "sgray_8", x_dpi, apple ? x_dpi : y_dpi, "one-sided",
                          "normal");
  std::vector<unsigned char> row(header.cupsBytesPerLine);
  for (int page = 1; page <= pages; ++page) {
    cupsRasterWriteHeader2(raster, &header);
    for (unsigned y = 0; y < header.cupsHeight; ++y) {
      // The row drawn at the client's own resolution down the page.
      const double at = (y / repeat + 0.5) / y_dpi;
      for (unsigned x = 0; x < header.cupsWidth; ++x)
        row[x] = static_cast<unsigned char>(
            paint_page(form, page, (x + 0.5) / x_dpi, at));
      cupsRasterWritePixels(raster, row.data(), header.cupsBytesPerLine);
    }
  }
  cupsRasterClose(raster);
  close(fd);
}

// The same pages as a PDF, one PDF page per form, as an application hands
// its pages to a print system.
void write_client_pdf(const fs::path& file, const ClientForm& form, int pages) {
  cairo_surface_t* surface = cairo_pdf_surface_create(
      file.c_str(), form.width_in() * 72, form.length_in() * 72);
  cairo_t* cr = cairo_create(surface);
  for (int page = 1; page <= pages; ++page) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const Mark& m : page_marks(form, page))
      cairo_rectangle(cr, m.left * 72, m.top * 72, m.size * 72, m.size * 72);
    cairo_fill(cr);
    const Block b = gray_block(form);
    cairo_set_source_rgb(cr, 128 / 255.0, 128 / 255.0, 128 / 255.0);
    cairo_rectangle(cr, b.left * 72, b.top * 72, (b.right - b.left) * 72,
                    (b.bottom - b.top) * 72);
    cairo_fill(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// A photo of the form's printable area (within its margins and the head's
// 8-inch line, centred) at 100 dpi, the page's marks on it where they lie
// on the form: fitted to the area, whichever way print-scaling fits or
// fills, it lands as the page would.
void write_client_jpeg(const fs::path& file, const ClientForm& form) {
  const double line_left = std::max(0.0, (form.width_in() - 8) / 2);
  const double left = std::max(form.side / 2540.0, line_left);
  const double right =
      std::min(form.width_in() - form.side / 2540.0, line_left + 8);
  const double top = form.end / 2540.0;
  const int width = static_cast<int>((right - left) * 100);
  const int height = static_cast<int>((form.length_in() - 2 * top) * 100);
  write_gray_jpeg(
      file, width, height,
      [&](int x, int y) {
        return paint_page(form, 1, left + (x + 0.5) / 100,
                          top + (y + 0.5) / 100);
      },
      95);
}

// A drawn-back page: darkness (0 white, 1 black) of each pixel.
class DrawnPage {
 public:
  explicit DrawnPage(const fs::path& png) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
      width_ = cairo_image_surface_get_width(image);
      height_ = cairo_image_surface_get_height(image);
      const int stride = cairo_image_surface_get_stride(image);
      const unsigned char* data = cairo_image_surface_get_data(image);
      dark_.resize(static_cast<std::size_t>(width_) * height_);
      for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
          const unsigned char* p = data + y * stride + x * 4;
          dark_[static_cast<std::size_t>(y) * width_ + x] =
              1 - (p[0] + p[1] + p[2]) / (3 * 255.0);
        }
    }
    cairo_surface_destroy(image);
  }
  bool ok() const { return width_ > 0; }
  // The preview draws the 8.5-inch carriage whole.
  double dpi() const { return width_ / 8.5; }
  double length_in() const { return height_ / dpi(); }

  // The box of ink within `around` inches of where `m` should be, on a
  // page offset `dx` inches across: its left, top, right, bottom. An edge
  // is where the columns (or rows) across the mark's span turn more than
  // half dark: a stray dot beside it, as a photo's faint fringe dithers
  // to, moves no edge.
  Block ink_box(const Mark& m, double dx, double around) const {
    Block box{1e9, 1e9, -1e9, -1e9};
    const int x0 = std::max(0, pixel(m.left + dx - around));
    const int x1 = std::min(width_, pixel(m.left + dx + m.size + around));
    const int y0 = std::max(0, pixel(m.top - around));
    const int y1 = std::min(height_, pixel(m.top + m.size + around));
    const int span_x0 = std::max(0, pixel(m.left + dx));
    const int span_x1 = std::min(width_, pixel(m.left + dx + m.size));
    const int span_y0 = std::max(0, pixel(m.top));
    const int span_y1 = std::min(height_, pixel(m.top + m.size));
    for (int x = x0; x < x1; ++x)
      if (mean(x, x + 1, span_y0, span_y1) > 0.5) {
        box.left = std::min(box.left, x / dpi() - dx);
        box.right = std::max(box.right, (x + 1) / dpi() - dx);
      }
    for (int y = y0; y < y1; ++y)
      if (mean(span_x0, span_x1, y, y + 1) > 0.5) {
        box.top = std::min(box.top, y / dpi());
        box.bottom = std::max(box.bottom, (y + 1) / dpi());
      }
    return box;
  }
  // The mean darkness of a block, an eighth of an inch in from its edges.
  double darkness(const Block& b, double dx) const {
    double sum = 0;
    int count = 0;
    for (int y = pixel(b.top + 0.125); y < pixel(b.bottom - 0.125); ++y)
      for (int x = pixel(b.left + dx + 0.125); x < pixel(b.right + dx - 0.125);
           ++x)
        if (x >= 0 && y >= 0 && x < width_ && y < height_) {
          sum += dark_[static_cast<std::size_t>(y) * width_ + x];
          ++count;
        }
    return count ? sum / count : 0;
  }

 private:
  double mean(int x0, int x1, int y0, int y1) const {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        sum += dark_[static_cast<std::size_t>(y) * width_ + x];
    return x1 > x0 && y1 > y0 ? sum / ((x1 - x0) * (y1 - y0)) : 0;
  }
  int pixel(double inches) const {
    return static_cast<int>(std::lround(inches * dpi()));
  }
  int width_ = 0;
  int height_ = 0;
  std::vector<double> dark_;
};

// zep-preview's pages of the printer's bytes, first to last.
std::vector<DrawnPage> draw_back(const std::string& escp, const fs::path& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  write_file((dir / "job.prn").string(), escp);
  int status = 0;
  const std::string said = command_output(
      std::string(ZEP_PREVIEW_BINARY) + " -o " + (dir / "page.png").string() +
          " " + (dir / "job.prn").string() + " 2>&1",
      &status);
  EXPECT_EQ(status, 0) << said;
  std::vector<DrawnPage> pages;
  for (int n = 1; fs::exists(dir / ("page-" + std::to_string(n) + ".png")); ++n)
    pages.emplace_back(dir / ("page-" + std::to_string(n) + ".png"));
  return pages;
}

// The pages drawn back are the document's pages `numbers`, in that order,
// each mark at its place and size within kPlacement, each gray block as
// dark as drawn (relative to the printed black) within `slack`, and not
// one page cut or stretched.
void expect_pages_land(const std::vector<DrawnPage>& pages,
                       const ClientForm& form, const std::vector<int>& numbers,
                       double slack) {
  ASSERT_EQ(pages.size(), numbers.size());
  // The form lies centred on the 8.5-inch carriage, as the head's line.
  const double dx = (8.5 - form.width_in()) / 2;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("drawn page " + std::to_string(i + 1));
    const DrawnPage& page = pages[i];
    ASSERT_TRUE(page.ok());
    EXPECT_GE(page.length_in(), form.length_in() - 0.5);
    const std::vector<Mark> marks = page_marks(form, numbers[i]);
    for (const Mark& m : marks) {
      SCOPED_TRACE("the mark at " + std::to_string(m.left) + ", " +
                   std::to_string(m.top) + " in");
      const Block box = page.ink_box(m, dx, 0.2);
      EXPECT_NEAR(box.left, m.left, kPlacement);
      EXPECT_NEAR(box.top, m.top, kPlacement);
      EXPECT_NEAR(box.right, m.left + m.size, kPlacement);
      EXPECT_NEAR(box.bottom, m.top + m.size, kPlacement);
    }
    // No page number mark beyond the page's own.
    const Mark next{2.25 + 0.5 * numbers[i], 1.25, 0.25};
    EXPECT_GT(page.ink_box(next, dx, 0).left, 1e8) << "page " << numbers[i];
    const Mark& corner = marks[0];
    const double black =
        page.darkness({corner.left, corner.top, corner.left + corner.size,
                       corner.top + corner.size},
                      dx);
    ASSERT_GT(black, 0.5);
    EXPECT_NEAR(page.darkness(gray_block(form), dx) / black, 128 / 255.0,
                slack);
  }
}

// The m of every ESC * in the printer's bytes: the bit-image density. Each
// image's columns are skipped, so that none is read as a command.
std::vector<char> densities(const std::string& escp) {
  std::vector<char> modes;
  for (std::size_t at = 0;
       (at = escp.find("\x1b*", at)) != std::string::npos;) {
    if (at + 5 > escp.size())
      break;
    const char mode = escp[at + 2];
    if (std::find(modes.begin(), modes.end(), mode) == modes.end())
      modes.push_back(mode);
    at += 5 + (static_cast<unsigned char>(escp[at + 3]) |
               static_cast<unsigned char>(escp[at + 4]) << 8);
  }
  return modes;
}

// The ESC * density print-quality prints at: single (draft), double
// (normal), quadruple (high).
char density_of(int quality) { return quality == 3 ? 0 : quality == 5 ? 3 : 1; }

std::string form_variables(const ClientForm& form) {
  return "-d width=" + std::to_string(form.width) +
         " -d length=" + std::to_string(form.length) +
         " -d left=" + std::to_string(form.side) +
         " -d right=" + std::to_string(form.side) +
         " -d top=" + std::to_string(form.end) +
         " -d bottom=" + std::to_string(form.end);
}

// What a row needs the printer to list before its client sends it: rows
// of what the printer does not take yet run once it lists it.
struct Needs {
  const char* attribute = nullptr;
  const char* value = nullptr;
};
const Needs kTakesPdf{"document-format-supported", "application/pdf"};
const Needs kCustomSizes{"media-supported", "/^custom_min_/"};

class ClientTest : public PrinterAppTest {
 protected:
  // Sends `document` with the request file `request`, its variables
  // `variables`; the printer's bytes.
  std::string send(const char* request, const std::string& variables,
                   const fs::path& document) {
    int status = 0;
    const std::string said = app_->ipptool(
        read_file(std::string(ZEP_IPP_REQUESTS_DIR "/") + request),
        variables + " -f " + document.string(), &status);
    EXPECT_EQ(status, 0) << said << app_->log();
    return take_output(app_->out());
  }
  // Whether the printer lists what `needs` says: an attribute and a
  // value (an ipptool WITH-VALUE, /regex/ or not).
  bool lists(const Needs& needs) {
    int status = 0;
    app_->ipptool("{\n  NAME \"Lists\"\n" +
                      operation("Get-Printer-Attributes") +
                      "  STATUS successful-ok\n  EXPECT " + needs.attribute +
                      " WITH-VALUE \"" + needs.value + "\"\n}\n",
                  "", &status);
    return status == 0;
  }
};

// What the clients choose their resolution from: CUPS and macOS the RS of
// urf-supported (normal at the lower, high at the higher: the head's
// columns at double and quadruple density, the rows taken down to the
// head's), Windows pwg-raster-document-resolution-supported (the head's
// own grids), Android the square ones of printer-resolution-supported
// (none: it sends 300 dpi).
TEST_F(ClientTest, ItAdvertisesTheResolutionsClientsRenderAt) {
  int status = 0;
  const std::string said = app_->ipptool(
      "{\n  NAME \"Resolutions\"\n" + operation("Get-Printer-Attributes") +
          "  STATUS successful-ok\n}\n",
      "-v", &status);
  ASSERT_EQ(status, 0) << said;
  // ipptool -v shows each attribute on a line: "name (syntax) = values".
  const auto values = [&](const std::string& name) {
    const std::size_t at = said.find(" " + name + " (");
    if (at == std::string::npos)
      return std::string();
    const std::size_t from = said.find(" = ", at) + 3;
    return said.substr(from, said.find('\n', from) - from);
  };
  // Apple raster in 8-bit gray, at 120 and 240 dpi.
  std::vector<std::string> urf;
  std::istringstream listed(values("urf-supported"));
  for (std::string value; std::getline(listed, value, ',');)
    urf.push_back(value);
  for (const char* value : {"W8", "RS120-240"})
    EXPECT_NE(std::find(urf.begin(), urf.end(), value), urf.end()) << value;
  for (const char* name : {"pwg-raster-document-resolution-supported",
                           "printer-resolution-supported"})
    EXPECT_EQ(values(name), "60x72dpi,120x72dpi,240x216dpi") << name;
  EXPECT_EQ(values("pwg-raster-document-type-supported"), "sgray_8");
}

struct ClientRow {
  const char* client;
  const char* request;  // in e2e/ipp
  const char* format;
  int x_dpi, y_dpi;  // of the client's raster
  int quality;
  ClientForm form;
  int copies = 1;
  const char* scaling = "auto";
  int pages = 1;
  Needs needs{};
};

// macOS sends Apple raster at urf-supported's RS resolutions; Android PWG
// raster at its one square resolution; Windows PWG raster at the
// resolutions pwg-raster-document-resolution-supported lists; other
// clients at their own. Each page prints at its place and size, at its
// quality's density.
TEST_F(ClientTest, EveryClientsRasterLandsAtItsPlace) {
  const ClientRow rows[] = {
      {"macOS draft", "macos-urf.test", "image/urf", 120, 60, 3, kLetter},
      {"macOS normal", "macos-urf.test", "image/urf", 120, 120, 4, kLetter},
      {"macOS high", "macos-urf.test", "image/urf", 240, 240, 5, kLetter},
      {"macOS normal A4", "macos-urf.test", "image/urf", 120, 120, 4, kA4},
      {"macOS custom", "macos-urf.test", "image/urf", 120, 120, 4, kCustom, 1,
       "auto", 1, kCustomSizes},
      {"Android 300", "android-pwg.test", "image/pwg-raster", 300, 300, 4,
       kLetter},
      {"Android 300 A4, 2 pages", "android-pwg.test", "image/pwg-raster", 300,
       300, 4, kA4, 1, "auto", 2},
      {"Android custom", "android-pwg.test", "image/pwg-raster", 300, 300, 4,
       kCustom, 1, "auto", 2, kCustomSizes},
      // Any other client's resolution, and any print-scaling, prints at its
      // place as well; copies made by the printer, collated.
      {"PWG 600 fit", "everywhere-pwg.test", "image/pwg-raster", 600, 600, 4,
       kLetter, 1, "fit"},
      {"PWG 72 fill", "everywhere-pwg.test", "image/pwg-raster", 72, 72, 4,
       kLetter, 1, "fill"},
      {"PWG 120 none", "everywhere-pwg.test", "image/pwg-raster", 120, 120, 4,
       kLetter, 1, "none", 2},
      {"PWG 150 draft", "everywhere-pwg.test", "image/pwg-raster", 150, 150, 3,
       kLetter},
      {"PWG 203 high", "everywhere-pwg.test", "image/pwg-raster", 203, 203, 5,
       kA4},
      {"PWG 360", "everywhere-pwg.test", "image/pwg-raster", 360, 360, 4,
       kLetter},
      {"PWG A4, 2 copies", "everywhere-pwg.test", "image/pwg-raster", 300, 300,
       4, kA4, 2},
      {"URF 300 draft", "macos-urf.test", "image/urf", 300, 150, 3, kLetter},
      {"Windows draft", "windows.test", "image/pwg-raster", 60, 72, 3, kLetter},
      {"Windows normal", "windows.test", "image/pwg-raster", 120, 72, 4,
       kLetter, 1, "auto", 3},
      {"Windows high", "windows.test", "image/pwg-raster", 240, 216, 5,
       kLetter},
      {"Windows normal A4, 2 copies of 2 pages", "windows.test",
       "image/pwg-raster", 120, 72, 4, kA4, 2, "auto", 2},
      {"Windows 12-in fan-fold", "windows.test", "image/pwg-raster", 120, 72, 4,
       kFanfold12},
  };
  std::string waiting;
  for (const ClientRow& row : rows) {
    SCOPED_TRACE(row.client);
    if (row.needs.attribute && !lists(row.needs)) {
      waiting.append(" ").append(row.client).append(",");
      continue;
    }
    const bool apple = std::string(row.format) == "image/urf";
    const fs::path document = app_->path("client.ras");
    write_client_raster(document, apple, row.form, row.x_dpi, row.y_dpi,
                        row.pages);
    std::string variables = form_variables(row.form) +
                            " -d format=" + row.format +
                            " -d copies=" + std::to_string(row.copies) +
                            " -d scaling=" + row.scaling;
    const int quality = row.quality;
    variables += " -d quality=" + std::to_string(quality) +
                 " -d resolution=" + std::to_string(row.x_dpi) + "x" +
                 std::to_string(row.y_dpi) + "dpi";
    const std::string printed = send(row.request, variables, document);
    ASSERT_TRUE(printed.starts_with("\x1b@")) << app_->log();
    EXPECT_EQ(densities(printed), std::vector<char>{density_of(quality)});
    std::vector<int> numbers;
    for (int copy = 0; copy < row.copies; ++copy)
      for (int page = 1; page <= row.pages; ++page)
        numbers.push_back(page);
    expect_pages_land(draw_back(printed, app_->path("drawn")), row.form,
                      numbers, 0.2);
  }
  if (!waiting.empty())
    std::cout << "Rows for what the printer does not list yet:" << waiting
              << "\n";
}

// A photo sent as JPEG, fitted to the printable area: at its place at
// each print-scaling that fits it whole, and each quality's density.
TEST_F(ClientTest, APhotosPageLandsAtItsPlace) {
  const struct {
    const char* scaling;
    int quality;
    ClientForm form;
  } rows[] = {
      {"auto", 4, kLetter},
      {"fit", 3, kLetter},
      {"fill", 5, kLetter},
      {"auto", 4, kA4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.scaling) + " " + row.form.name + " quality " +
                 std::to_string(row.quality));
    const fs::path photo = app_->path("photo.jpg");
    write_client_jpeg(photo, row.form);
    const std::string printed =
        send("photo.test",
             form_variables(row.form) + " -d scaling=" + row.scaling +
                 " -d quality=" + std::to_string(row.quality),
             photo);
    ASSERT_TRUE(printed.starts_with("\x1b@")) << app_->log();
    EXPECT_EQ(densities(printed), std::vector<char>{density_of(row.quality)});
    expect_pages_land(draw_back(printed, app_->path("drawn")), row.form, {1},
                      0.2);
  }
}

struct PdfRow {
  const char* client;
  std::vector<int> printed;  // the document's pages, in the order printed
  const char* request;       // in e2e/ipp
  int quality;
  ClientForm form;
  int pages;           // in the document
  const char* ranges;  // page-ranges sent
  int copies;
  const char* scaling;
};

// Clients that send PDF once the printer lists it: Android's print
// service, and the self-certification's page-ranges, copies and
// print-scaling.
TEST_F(ClientTest, EveryClientsPdfLandsAtItsPlace) {
  if (!lists(kTakesPdf))
    GTEST_SKIP() << "the printer does not list application/pdf";
  const PdfRow rows[] = {
      {"Android PDF",
       {1, 2},
       "android-pdf.test",
       4,
       kLetter,
       2,
       "1-2",
       1,
       "auto"},
      {"Android PDF A4, 2 copies",
       {1, 1},
       "android-pdf.test",
       4,
       kA4,
       1,
       "1-1",
       2,
       "auto"},
      {"PDF page-ranges draft",
       {2, 3},
       "everywhere-pdf.test",
       3,
       kLetter,
       3,
       "2-3",
       1,
       "auto"},
      {"PDF page-ranges high, 2 copies",
       {2, 2},
       "everywhere-pdf.test",
       5,
       kLetter,
       3,
       "2-2",
       2,
       "none"},
      {"PDF on A4, normal",
       {1, 2},
       "everywhere-pdf.test",
       4,
       kA4,
       2,
       "1-2",
       1,
       "auto"},
  };
  for (const PdfRow& row : rows) {
    SCOPED_TRACE(row.client);
    const fs::path document = app_->path("client.pdf");
    write_client_pdf(document, row.form, row.pages);
    const int quality = row.quality;
    const std::string printed = send(
        row.request,
        form_variables(row.form) + " -d format=application/pdf -d copies=" +
            std::to_string(row.copies) + " -d scaling=" + row.scaling +
            " -d ranges=" + row.ranges + " -d resolution=300x300dpi" +
            " -d quality=" + std::to_string(quality),
        document);
    ASSERT_TRUE(printed.starts_with("\x1b@")) << app_->log();
    EXPECT_EQ(densities(printed), std::vector<char>{density_of(quality)});
    expect_pages_land(draw_back(printed, app_->path("drawn")), row.form,
                      row.printed, 0.2);
  }
}

// `form` with the margins a CUPS queue's PPD gives it (its ImageableArea,
// in points, from the printer's media-col-database): the area the printer
// fits a picture to.
ClientForm imageable(const std::string& ppd, ClientForm form) {
  const std::string key =
      "*ImageableArea " + std::string(form.ppd_name) + ": \"";
  const std::size_t at = ppd.find(key);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << key << " in the PPD";
    return form;
  }
  std::istringstream area(ppd.substr(at + key.size()));
  double left = 0, bottom = 0;
  area >> left >> bottom;
  form.side = static_cast<int>(std::lround(left / 72 * 2540));
  form.end = static_cast<int>(std::lround(bottom / 72 * 2540));
  return form;
}

// A CUPS 2.4 queue made with `lpadmin -m everywhere` from the printer's
// attributes, as any Linux computer adds it: CUPS renders the PDF itself,
// as Apple raster at urf-supported's RS resolutions (RS120-240: draft
// 120x60 with its rows sent twice, normal 120x120, high 240x240), or sends
// the PDF once the printer lists it; it makes the copies and the pages of
// page-ranges itself, and passes a JPEG through. Each page prints at its
// place.
TEST_F(ClientTest, ACupsEverywhereQueuesPagesLandAtTheirPlace) {
  if (!fs::exists(kCupsd) || geteuid() != 0)
    GTEST_SKIP() << "needs root and cupsd";
  PrivateCupsd cupsd(fs::temp_directory_path() /
                     ("zep_cupsd_clients_" + std::to_string(getpid())));
  const std::string added = cupsd.add_everywhere_queue("zepapp", app_->uri());
  ASSERT_EQ(added, "");
  const std::string made =
      read_file((cupsd.root() / "conf/ppd/zepapp.ppd").string());
  int status = 0;
  std::string said;
  for (const char* quality :
       {"*cupsPrintQuality Draft: \"<</HWResolution[120 60]>>setpagedevice\"",
        "*cupsPrintQuality Normal: \"<</HWResolution[120 120]>>setpagedevice\"",
        "*cupsPrintQuality High: \"<</HWResolution[240 240]>>setpagedevice\""})
    EXPECT_NE(made.find(quality), std::string::npos) << quality << "\n" << made;

  const bool pdf = lists(kTakesPdf);
  const struct {
    const char* name;
    std::string options;
    int quality;
    ClientForm form;
    int pages;
    std::vector<int> printed;
    bool photo = false;  // a JPEG, which CUPS passes through as it is
  } rows[] = {
      {"draft", "-o print-quality=3", 3, kLetter, 1, {1}},
      {"normal", "-o print-quality=4", 4, kLetter, 1, {1}},
      {"high", "-o print-quality=5", 5, kLetter, 1, {1}},
      {"A4", "-o media=A4", 4, kA4, 1, {1}},
      {"page-ranges", "-o page-ranges=2-3", 4, kLetter, 3, {2, 3}},
      {"2 copies collated",
       "-n 2 -o collate=true",
       4,
       kLetter,
       2,
       {1, 2, 1, 2}},
      {"photo", "-o print-quality=5", 5, kLetter, 1, {1}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path document = app_->path(row.photo ? "cups.jpg" : "cups.pdf");
    if (row.photo)
      write_client_jpeg(document, imageable(made, row.form));
    else
      write_client_pdf(document, row.form, row.pages);
    said = cupsd.client("lp -d zepapp " + row.options + " " + document.string(),
                        &status);
    ASSERT_EQ(status, 0) << said;
    for (int i = 0; i < 600; ++i) {
      said = cupsd.client("lpstat -o zepapp", &status);
      if (said.empty() && !fs::is_empty(app_->out()))
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string printed = take_output(app_->out());
    ASSERT_TRUE(printed.starts_with("\x1b@"))
        << read_file((cupsd.root() / "log/error_log").string()) << app_->log();
    // What CUPS sent, as the server's log shows the request.
    const std::string log = app_->log();
    const std::size_t sent =
        log.rfind("Send-Document request:   document-format");
    ASSERT_NE(sent, std::string::npos);
    EXPECT_EQ(log.substr(sent, log.find('\n', sent) - sent),
              std::string("Send-Document request:   document-format "
                          "mimeMediaType ") +
                  (row.photo ? "image/jpeg"
                   : pdf     ? "application/pdf"
                             : "image/urf"));
    EXPECT_EQ(densities(printed), std::vector<char>{density_of(row.quality)});
    expect_pages_land(draw_back(printed, app_->path("drawn")), row.form,
                      row.printed, 0.2);
  }
}

// A raster job's copies go to the printer after the client's stream has
// ended: cancelled while they are sent, the job stops at its next block
// and ends with the reset; nothing after.
TEST(ClientCopiesTest, CopiesStopWhenTheJobIsCancelled) {
  const fs::path root = fs::temp_directory_path() /
                        ("zep_app_copies_" + std::to_string(getpid()));
  // A printer slower than the copies, so that they are still being sent
  // when the job is cancelled, whatever the sockets buffer.
  JobListener printer(0, std::chrono::milliseconds(20), 65536);
  PrinterApp app(root, "socket://127.0.0.1:" + std::to_string(printer.port()));
  ASSERT_TRUE(app.ready()) << app.log();
  write_client_raster(app.path("page.pwg"), false, kLetter, 240, 216, 1);
  int status = 0;
  // One copy first: the bytes a copy of the page takes.
  std::string said = app.ipptool(
      print_job_test("one", "image/pwg-raster", app.path("page.pwg"),
                     "  ATTR enum print-quality 5\n", false),
      "", &status);
  ASSERT_EQ(status, 0) << said << app.log();
  ASSERT_EQ(printer.jobs(1, std::chrono::seconds(60)).size(), 1u);
  // The client's thread prints a streamed raster: its Print-Job is
  // answered once the job is done.
  std::thread client([&] {
    said = app.ipptool(
        print_job_test("copies", "image/pwg-raster", app.path("page.pwg"),
                       "  ATTR integer copies 999\n"
                       "  ATTR enum print-quality 5\n",
                       false),
        "", &status);
  });
  const bool receiving = printer.receiving(4 << 20, std::chrono::seconds(60));
  int cancelled = 0;
  const std::string cancel =
      app.ipptool("{\n  NAME \"Cancel-Job\"\n" + operation("Cancel-Job") +
                      "  ATTR integer job-id 2\n  STATUS successful-ok\n}\n"
                      "{\n  NAME \"Until cancelled\"\n" +
                      operation("Get-Job-Attributes") +
                      "  ATTR integer job-id 2\n  STATUS successful-ok\n"
                      "  DELAY \"0.05,0.1\"\n"
                      "  EXPECT job-state WITH-VALUE 7 REPEAT-NO-MATCH "
                      "REPEAT-LIMIT 1200\n}\n",
                  "", &cancelled);
  client.join();
  ASSERT_TRUE(receiving);
  EXPECT_EQ(cancelled, 0) << cancel << app.log();
  const std::vector<std::string> jobs =
      printer.jobs(2, std::chrono::seconds(60));
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_TRUE(jobs[1].ends_with("\f\x1b@") || jobs[1].ends_with("\r\x1b@"))
      << jobs[1].substr(jobs[1].size() - 16);
  // More than one copy, and far fewer than the 999 asked (what the
  // sockets held when the job was cancelled comes after).
  const std::size_t page = jobs[0].size();
  EXPECT_GT(jobs[1].size(), page * 2);
  EXPECT_LT(jobs[1].size(), page * 999 / 2);
}

}  // namespace
}  // namespace zep::testing
