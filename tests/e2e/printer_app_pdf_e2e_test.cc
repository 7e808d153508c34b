// PDF documents end to end: made here with cairo and ghostscript, printed
// by the server, drawn back by zep-preview and held against Poppler's own
// rendering of the same page at the head's grid, ink in tenth-inch cells.

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/printer_app_fixture.h"

namespace zep::testing {
namespace {

constexpr double kCell = 0.1;
// Letter's cells, down and across.
constexpr int kRows = 110;
constexpr int kColumns = 85;
// The printable area of a Letter form as the driver declares it: the
// head's 8-inch line a quarter inch in from each side, and tractor-fed
// forms printed from perforation to perforation, no margin above or below.
constexpr double kSideMargin = 0.25;
constexpr double kTopMargin = 0;
constexpr double kFormWidth = 8.5;
constexpr double kFormLength = 11;

// Pages of `width` by `height` inches, each drawn by `draw` (cairo's units
// are points, from the page's top left corner).
struct PdfPage {
  double width;
  double height;
  std::function<void(cairo_t*)> draw;
};

void write_pdf_pages(const fs::path& file, const std::vector<PdfPage>& pages) {
  cairo_surface_t* surface = cairo_pdf_surface_create(
      file.c_str(), pages[0].width * 72, pages[0].height * 72);
  cairo_t* cr = cairo_create(surface);
  for (const PdfPage& page : pages) {
    cairo_pdf_surface_set_size(surface, page.width * 72, page.height * 72);
    cairo_save(cr);
    page.draw(cr);
    cairo_restore(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void fill_inches(cairo_t* cr, double gray, double x, double y, double w,
                 double h) {
  cairo_set_source_rgb(cr, gray, gray, gray);
  cairo_rectangle(cr, x * 72, y * 72, w * 72, h * 72);
  cairo_fill(cr);
}

// A Letter page of what documents hold: solid black, two grays, a frame
// of thin lines, and text.
void draw_test_page(cairo_t* cr) {
  fill_inches(cr, 0, 1, 1, 2, 1.5);
  fill_inches(cr, 0.5, 4, 1.5, 3.5, 2.5);
  fill_inches(cr, 0.75, 1, 5, 2, 2);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 2);
  cairo_rectangle(cr, 0.75 * 72, 0.75 * 72, 7 * 72, 9.5 * 72);
  cairo_stroke(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 40);
  cairo_move_to(cr, 1 * 72, 9 * 72);
  cairo_show_text(cr, "ZEP prints PDF");
}

// An 8-bit gray picture from a binary PGM.
struct Gray {
  int width = 0;
  int height = 0;
  std::string pixels;
};

Gray read_pgm(const std::string& bytes) {
  Gray gray;
  std::istringstream in(bytes);
  std::string magic;
  int most = 0;
  in >> magic >> gray.width >> gray.height >> most;
  in.get();
  if (magic != "P5" || most != 255)
    return {};
  gray.pixels = bytes.substr(static_cast<std::size_t>(in.tellg()));
  if (gray.pixels.size() !=
      static_cast<std::size_t>(gray.width) * gray.height)
    return {};
  return gray;
}

// Poppler's rendering of a page at x_dpi by y_dpi, with nothing of ours.
Gray poppler_page(const fs::path& pdf, int page, int x_dpi, int y_dpi) {
  int status = 0;
  const std::string n = std::to_string(page);
  Gray gray = read_pgm(command_output(
      "pdftoppm -gray -cropbox -f " + n + " -l " + n + " -rx " +
          std::to_string(x_dpi) + " -ry " + std::to_string(y_dpi) + " '" +
          pdf.string() + "' 2>/dev/null",
      &status));
  EXPECT_EQ(status, 0);
  EXPECT_GT(gray.width, 0) << "pdftoppm gave no page";
  return gray;
}

// The picture's ink in cells, only what lies on the printable area of a
// Letter form counted: the printer prints nothing past it.
DarknessMap darkness_of_gray(const Gray& gray, int x_dpi, int y_dpi) {
  DarknessMap map(kRows, std::vector<double>(kColumns, 0));
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const int x0 = static_cast<int>(std::lround(c * kCell * x_dpi));
      const int x1 = static_cast<int>(std::lround((c + 1) * kCell * x_dpi));
      const int y0 = static_cast<int>(std::lround(r * kCell * y_dpi));
      const int y1 = static_cast<int>(std::lround((r + 1) * kCell * y_dpi));
      double sum = 0;
      int count = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          ++count;
          const double in_x = (x + 0.5) / x_dpi, in_y = (y + 0.5) / y_dpi;
          if (x >= gray.width || y >= gray.height || in_x < kSideMargin ||
              in_x > kFormWidth - kSideMargin || in_y < kTopMargin ||
              in_y > kFormLength - kTopMargin)
            continue;
          sum += 1 - static_cast<unsigned char>(
                         gray.pixels[static_cast<std::size_t>(y) * gray.width +
                                     x]) /
                         255.0;
        }
      map[r][c] = count ? sum / count : 0;
    }
  return map;
}

// Every page of the printer's bytes, drawn by zep-preview.
std::vector<DarknessMap> drawn_pages(const std::string& escp,
                                     const fs::path& work) {
  for (const auto& entry : fs::directory_iterator(work))
    if (entry.path().filename().string().starts_with("drawn"))
      fs::remove(entry.path());
  write_file((work / "drawn.prn").string(), escp);
  int status = 0;
  const std::string said = command_output(
      std::string(ZEP_PREVIEW_BINARY) + " -o " + (work / "drawn.png").string() +
          " " + (work / "drawn.prn").string() + " 2>&1",
      &status);
  EXPECT_EQ(status, 0) << said;
  std::vector<DarknessMap> pages;
  for (int page = 1;; ++page) {
    const fs::path png = work / ("drawn-" + std::to_string(page) + ".png");
    if (!fs::exists(png))
      break;
    pages.push_back(darkness_of_png(png, kCell));
  }
  return pages;
}

// The printed page holds the source's ink in every cell, within `slack`,
// measured against the printed black (the mean of the cells the source
// has wholly black): a ribbon is not jet black, and dots spread. A page
// moved, stretched or cut by as little as a cell fails at every edge.
void expect_same_ink(const DarknessMap& printed, const DarknessMap& source,
                     double slack) {
  double black = 0;
  int blacks = 0;
  for (std::size_t r = 0; r < source.size() && r < printed.size(); ++r)
    for (std::size_t c = 0; c < source[r].size() && c < printed[r].size(); ++c)
      if (source[r][c] > 0.99) {
        black += printed[r][c];
        ++blacks;
      }
  ASSERT_GT(blacks, 0) << "the source has no solid black";
  black /= blacks;
  ASSERT_GT(black, 0.6);
  ASSERT_GE(printed.size(), source.size());
  int wrong = 0;
  std::string where;
  for (std::size_t r = 0; r < source.size(); ++r)
    for (std::size_t c = 0; c < source[r].size(); ++c) {
      const double ink = std::min(1.0, printed[r][c] / black);
      if (std::fabs(ink - source[r][c]) > slack && ++wrong <= 8)
        where += " (" + std::to_string(r) + ", " + std::to_string(c) +
                 "): " + std::to_string(ink) + " for " +
                 std::to_string(source[r][c]);
    }
  EXPECT_EQ(wrong, 0) << "cells (row, column) off by more than " << slack
                      << ":" << where;
}

// A Print-Job that waits until the job has ended, however it ends, and
// what the job said then.
std::string print_until_ended(const std::string& job_name,
                              const std::string& format, const fs::path& file,
                              const std::string& attributes,
                              const std::string& expect_at_end) {
  std::string test = "{\n  NAME \"Print-Job\"\n" + operation("Print-Job") +
                     "  ATTR name job-name \"" + job_name + "\"\n" +
                     "  ATTR mimeMediaType document-format " + format + "\n";
  if (!attributes.empty())
    test += "  GROUP job-attributes-tag\n" + attributes;
  test += "  FILE \"" + file.string() +
          "\"\n  STATUS successful-ok\n  EXPECT job-id\n}\n"
          "{\n  NAME \"Until ended\"\n" +
          operation("Get-Job-Attributes") +
          "  ATTR integer job-id $job-id\n  STATUS successful-ok\n"
          "  DELAY \"0.05,0.1\"\n"
          "  EXPECT job-state WITH-VALUE >6 REPEAT-NO-MATCH REPEAT-LIMIT 3000\n"
          "  DISPLAY job-state\n  DISPLAY job-state-reasons\n"
          "  DISPLAY job-state-message\n}\n"
          "{\n  NAME \"As it ended\"\n" +
          operation("Get-Job-Attributes") +
          "  ATTR integer job-id $job-id\n  STATUS successful-ok\n" +
          expect_at_end + "}\n";
  return test;
}

class PdfTest : public PrinterAppTest {
 protected:
  // Prints a PDF to its end, completed; the printer's bytes.
  std::string print_pdf(const std::string& name, const fs::path& pdf,
                        const std::string& attributes) {
    return print("pdf-" + name, "application/pdf", pdf, attributes);
  }
  // The printer's bytes once the printer is idle again: whatever a job
  // that ended printed, however little.
  std::string output_when_idle() {
    int status = 0;
    const std::string said = app_->ipptool(
        "{\n  NAME \"Until idle\"\n" + operation("Get-Printer-Attributes") +
            "  STATUS successful-ok\n  DELAY \"0.05,0.1\"\n"
            "  EXPECT printer-state WITH-VALUE 3 REPEAT-NO-MATCH "
            "REPEAT-LIMIT 3000\n}\n",
        "", &status);
    EXPECT_EQ(status, 0) << said;
    std::string bytes;
    for (const auto& entry : fs::directory_iterator(app_->out())) {
      bytes += read_file(entry.path().string());
      fs::remove(entry.path());
    }
    return bytes;
  }
};

struct QualityCase {
  const char* name;
  int quality;  // print-quality
  int x_dpi, y_dpi;
  char mode;  // m of ESC * m
};

// Each quality renders the page once, at its own grid, and the printed
// ink is Poppler's at that grid: never a square raster resampled.
TEST_F(PdfTest, PagesPrintAsPopplerRendersThemAtTheHeadsGrid) {
  const fs::path pdf = app_->path("test.pdf");
  write_pdf_pages(pdf, {{8.5, 11, draw_test_page}});
  const QualityCase cases[] = {
      {"draft", 3, 60, 72, 0},
      {"normal", 4, 120, 72, 1},
      {"high", 5, 240, 216, 3},
  };
  for (const QualityCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string printed = print_pdf(
        c.name, pdf, "  ATTR enum print-quality " + std::to_string(c.quality) +
                         "\n");
    const std::size_t at = printed.find("\x1b*");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(printed[at + 2], c.mode);
    const std::vector<DarknessMap> pages = drawn_pages(printed, app_->path(""));
    ASSERT_EQ(pages.size(), 1u);
    // At quadruple density a gray's dots, three rows tall, leave some
    // bands of a patch darker than others: a cell of its gray may be off
    // by a little more.
    expect_same_ink(pages[0],
                    darkness_of_gray(poppler_page(pdf, 1, c.x_dpi, c.y_dpi),
                                     c.x_dpi, c.y_dpi),
                    c.mode == 3 ? 0.2 : 0.15);
  }
}

// Letter with a left margin of 2 in, the others the printer's.
const std::string kLeftMargin =
    "  ATTR collection media-col { MEMBER collection media-size {"
    " MEMBER integer x-dimension 21590 MEMBER integer y-dimension 27940 }"
    " MEMBER integer media-left-margin 5080"
    " MEMBER integer media-right-margin 635"
    " MEMBER integer media-top-margin 635"
    " MEMBER integer media-bottom-margin 635 }\n";

// A page whose top left quadrant is black, and where print-scaling puts
// it on a Letter form's printable area (8 by 11 in, its centre 4.25 in
// across and 5.5 in down).
struct ScalingCase {
  const char* name;
  const char* scaling;  // nullptr: the default, auto
  double page_width, page_height;
  double left, top, right, bottom;  // the black quadrant on the paper
  std::string media;  // the client's media-col, if any
};

TEST_F(PdfTest, PrintScalingPlacesThePageOnThePrintableArea) {
  const ScalingCase cases[] = {
      // Smaller than the form: at its size, centred.
      {"auto_small", nullptr, 4, 3, 2.25, 4, 4.25, 5.5, ""},
      {"none_small", "none", 4, 3, 2.25, 4, 4.25, 5.5, ""},
      // Twice as large fills the area's width.
      {"fit_small", "fit", 4, 3, 0.25, 2.5, 4.25, 5.5, ""},
      // 3.67 times covers its length; the sides spill and are cut.
      {"fill_small", "fill", 4, 3, 0.25, 0, 4.25, 5.5, ""},
      // Legal is longer than Letter: fitted, 11/14 times.
      {"auto_legal", nullptr, 8.5, 14, 0.911, 0, 4.25, 5.5, ""},
      // At its size, its middle on the area; the rest cut.
      {"none_legal", "none", 8.5, 14, 0.25, 0, 4.25, 5.5, ""},
      // Fitted to what the client's 2-inch left margin leaves: 1.5625
      // times.
      {"fit_left_margin", "fit", 4, 3, 2, 3.156, 5.125, 5.5, kLeftMargin},
  };
  for (const ScalingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path pdf = app_->path(std::string(c.name) + ".pdf");
    const double w = c.page_width, h = c.page_height;
    write_pdf_pages(pdf, {{w, h, [w, h](cairo_t* cr) {
                             fill_inches(cr, 0, 0, 0, w / 2, h / 2);
                           }}});
    std::string attributes = "  ATTR enum print-quality 4\n" + c.media;
    if (c.scaling)
      attributes += std::string("  ATTR keyword print-scaling ") + c.scaling +
                    "\n";
    const std::vector<DarknessMap> pages =
        drawn_pages(print_pdf(c.name, pdf, attributes), app_->path(""));
    ASSERT_EQ(pages.size(), 1u);
    const Paint placed = [&c](double x, double y) {
      return x >= c.left && x < c.right && y >= c.top && y < c.bottom ? 0
                                                                      : 255;
    };
    expect_same_ink(pages[0], darkness_of_paint(placed, kCell, kRows, kColumns),
                    0.15);
  }
}

// Which page of the document a printed page is: the one whose block (an
// inch down for each page number) it shows.
int page_number(const DarknessMap& page) {
  int best = 0;
  double most = 0;
  for (int n = 1; n <= 9; ++n) {
    const double ink = page[static_cast<std::size_t>(n * 10 + 2)][20];
    if (ink > most) {
      most = ink;
      best = n;
    }
  }
  return most > 0.5 ? best : 0;
}

struct RangeCase {
  const char* name;
  std::string attributes;
  std::vector<int> pages;  // the document's pages, as printed
};

TEST_F(PdfTest, PageRangesAndCopiesPrintThePagesAskedForInOrder) {
  const fs::path pdf = app_->path("five.pdf");
  std::vector<PdfPage> document;
  for (int n = 1; n <= 5; ++n)
    document.push_back({8.5, 11, [n](cairo_t* cr) {
                          fill_inches(cr, 0, 1, n, 2, 0.5);
                        }});
  write_pdf_pages(pdf, document);
  const RangeCase cases[] = {
      {"all", "", {1, 2, 3, 4, 5}},
      {"two_to_four", "  ATTR rangeOfInteger page-ranges 2-4\n", {2, 3, 4}},
      {"past_the_end", "  ATTR rangeOfInteger page-ranges 4-99\n", {4, 5}},
      {"collated_copies",
       "  ATTR integer copies 2\n  ATTR rangeOfInteger page-ranges 4-5\n",
       {4, 5, 4, 5}},
      {"copies_of_one_page",
       "  ATTR integer copies 3\n  ATTR rangeOfInteger page-ranges 3-3\n",
       {3, 3, 3}},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<DarknessMap> pages = drawn_pages(
        print_pdf(c.name, pdf, "  ATTR enum print-quality 3\n" + c.attributes),
        app_->path(""));
    std::vector<int> numbers;
    for (const DarknessMap& page : pages)
      numbers.push_back(page_number(page));
    EXPECT_EQ(numbers, c.pages);
  }
}

// ghostscript's PDF of a PostScript program, with `options` besides.
void ghostscript_pdf(const fs::path& pdf, const std::string& postscript,
                     const std::string& options) {
  const fs::path ps = pdf.string() + ".ps";
  write_file(ps.string(), postscript);
  int status = 0;
  const std::string said = command_output(
      "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite " + options +
          " -sOutputFile='" + pdf.string() + "' '" + ps.string() + "' 2>&1",
      &status);
  ASSERT_EQ(status, 0) << said;
}

// Three Letter pages, their content uncompressed: a byte of one can be
// changed where it is.
const char kThreePages[] =
    "%!PS\n<< /PageSize [612 792] >> setpagedevice\n"
    "0 setgray 72 576 144 72 rectfill showpage\n"
    "0 setgray 72 504 144 72 rectfill showpage\n"
    "0 setgray 72 432 144 72 rectfill showpage\n";

struct BrokenCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* reason;   // job-state-reasons
  const char* message;  // a word of job-state-message
};

// A document Poppler cannot read whole is an aborted job that printed
// nothing: not its good pages, not the reset.
TEST_F(PdfTest, DamagedAndLockedDocumentsAbortBeforeTheFirstByte) {
  const fs::path good = app_->path("three.pdf");
  ghostscript_pdf(good, kThreePages, "-dCompressPages=false");
  const BrokenCase cases[] = {
      {"needs_a_password",
       [](const fs::path& pdf) {
         ghostscript_pdf(pdf, kThreePages,
                         "-sOwnerPassword=owner -sUserPassword=user");
       },
       "document-password-error", "password"},
      {"cut_in_half",
       [&good](const fs::path& pdf) {
         const std::string bytes = read_file(good.string());
         write_file(pdf.string(), bytes.substr(0, bytes.size() / 2));
       },
       "document-format-error", "damaged"},
      {"its_last_page_damaged",
       [&good](const fs::path& pdf) {
         std::string bytes = read_file(good.string());
         const std::size_t at = bytes.find(" re f");
         ASSERT_NE(at, std::string::npos) << "the third page's fill";
         // The same length: the cross-reference table still holds.
         bytes.replace(bytes.rfind(" re f"), 5, " re \x01");
         write_file(pdf.string(), bytes);
       },
       "document-format-error", "damaged"},
      {"no_pdf_but_its_header",
       [](const fs::path& pdf) {
         write_file(pdf.string(), "%PDF-1.4\n1 0 obj\n<<>>\nendobj\n");
       },
       "document-format-error", "damaged"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path pdf = app_->path(std::string(c.name) + ".pdf");
    c.make(pdf);
    int status = 0;
    const std::string said = app_->ipptool(
        print_until_ended(c.name, "application/pdf", pdf, "",
                          std::string("  EXPECT job-state WITH-VALUE 8\n") +
                              "  EXPECT job-state-reasons WITH-VALUE " +
                              c.reason + "\n" +
                              "  EXPECT job-state-message WITH-VALUE \"/" +
                              c.message + "/\"\n"),
        "", &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(output_when_idle(), "");
  }
  // The same pages undamaged, locked against changes only, or sent with
  // no format (told by their first bytes), print.
  const fs::path locked = app_->path("locked.pdf");
  ghostscript_pdf(locked, kThreePages, "-sOwnerPassword=owner");
  for (const auto& [pdf, format] :
       {std::pair{good, "application/pdf"}, {locked, "application/pdf"},
        {good, "application/octet-stream"}}) {
    SCOPED_TRACE(pdf.filename().string() + " as " + format);
    EXPECT_EQ(drawn_pages(print(pdf.stem().string(), format, pdf,
                                "  ATTR enum print-quality 3\n"),
                          app_->path(""))
                  .size(),
              3u);
  }
}

// Documents damaged at random: each job ends, printed whole or aborted,
// and the server lives on. The test page renders; texttopdf's page of
// text, where there is texttopdf, is read as text first.
TEST_F(PdfTest, MutatedDocumentsEndTheirJobsAndNotTheServer) {
  const fs::path good = app_->path("mutant-source.pdf");
  write_pdf_pages(good, {{8.5, 11, draw_test_page}});
  std::vector<std::string> sources = {read_file(good.string())};
  const fs::path text = app_->path("mutant-source.txt");
  write_file(text.string(), "Qty  Item          Amount\n  2  Hammer         25.00\n");
  int made = 1;
  const std::string text_pdf = command_output(
      "env -u CHARSET /usr/lib/cups/filter/texttopdf 1 tester t 1 '' '" +
          text.string() + "' 2>/dev/null",
      &made);
  if (made == 0)
    sources.push_back(text_pdf);
  std::uint64_t seed = 0x9e3779b97f4a7c15u;
  const auto next = [&seed](std::size_t bound) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::size_t>((seed >> 33) % bound);
  };
  for (int round = 0; round < 24 * static_cast<int>(sources.size()); ++round) {
    SCOPED_TRACE("mutant " + std::to_string(round));
    std::string bytes = sources[static_cast<std::size_t>(round / 24)];
    switch (round % 4) {
      case 0:  // bytes changed
        for (int i = 0; i < 1 + round; ++i)
          bytes[next(bytes.size())] = static_cast<char>(next(256));
        break;
      case 1:  // cut short
        bytes.resize(8 + next(bytes.size() - 8));
        break;
      case 2: {  // a stretch repeated
        const std::size_t from = next(bytes.size());
        bytes.insert(next(bytes.size()),
                     bytes.substr(from, 1 + next(bytes.size() - from)));
        break;
      }
      default:  // a stretch taken out
        bytes.erase(9 + next(bytes.size() - 9), next(4096));
        break;
    }
    const fs::path pdf = app_->path("mutant.pdf");
    write_file(pdf.string(), bytes);
    int status = 0;
    const std::string said =
        app_->ipptool(print_until_ended("mutant", "application/pdf", pdf, "",
                                        "  EXPECT job-state WITH-VALUE 7,8,9\n"),
                      "", &status);
    EXPECT_EQ(status, 0) << said;
    const std::string printed = output_when_idle();
    if (!printed.empty()) {
      EXPECT_TRUE(printed.starts_with("\x1b@"));
      EXPECT_TRUE(printed.ends_with("\x1b@"));
    }
    ASSERT_TRUE(app_->alive()) << app_->log();
  }
}

// A picture 400 by 300 pixels, its left half black, scaled as asked and
// centred on the area; `copies` pages.
struct PictureCase {
  const char* name;
  std::string attributes;
  double left, top, right, bottom;  // the black half on the paper
  std::size_t pages;
};

TEST_F(PdfTest, PicturesAreScaledAndCentredAsPrintScalingSays) {
  write_png(app_->path("half.png"));
  const PictureCase cases[] = {
      // 8 by 6 in, its top 2.5 in below the form's.
      {"auto", "", 0.25, 2.5, 4.25, 8.5, 1},
      {"fit", "  ATTR keyword print-scaling fit\n", 0.25, 2.5, 4.25, 8.5, 1},
      // At 200 pixels an inch: 2 by 1.5 in.
      {"none", "  ATTR keyword print-scaling none\n", 3.25, 4.75, 4.25, 6.25,
       1},
      // At 27 pixels an inch, the least that covers the area, its pixels
      // on the form's 1/27-inch grid: its middle at 114 / 27 in, its sides
      // cut.
      {"fill", "  ATTR keyword print-scaling fill\n", 0.25, 0, 4.222, 11,
       1},
      {"copies", "  ATTR integer copies 2\n", 0.25, 2.5, 4.25, 8.5, 2},
      // The client's 2-inch left margin: 6.25 by 4.69 in, centred on
      // what is left.
      {"left_margin", kLeftMargin, 2, 3.156, 5.125, 7.844, 1},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<DarknessMap> pages = drawn_pages(
        print(std::string("png-") + c.name, "image/png", app_->path("half.png"),
              "  ATTR enum print-quality 4\n" + c.attributes),
        app_->path(""));
    ASSERT_EQ(pages.size(), c.pages);
    const Paint placed = [&c](double x, double y) {
      return x >= c.left && x < c.right && y >= c.top && y < c.bottom ? 0
                                                                      : 255;
    };
    for (const DarknessMap& page : pages)
      expect_same_ink(page, darkness_of_paint(placed, kCell, kRows, kColumns),
                      0.15);
  }
}

// Cancelled while it prints, a PDF job stops at its next row or page, its
// renderer stopped, and the printer gets the reset, nothing after.
TEST(PdfCancelTest, ACancelledPdfStopsWithTheReset) {
  JobListener printer(0, std::chrono::milliseconds(20), 65536);
  const fs::path root =
      fs::temp_directory_path() / ("zep_app_pdf_cancel_" +
                                   std::to_string(getpid()));
  PrinterApp app(root, "socket://127.0.0.1:" + std::to_string(printer.port()));
  ASSERT_TRUE(app.ready()) << app.log();
  // Sixty pages of solid black at high quality: some 33 MB of dots, more
  // than the sockets between can hold.
  std::vector<PdfPage> pages(60, {8.5, 11, [](cairo_t* cr) {
                                    fill_inches(cr, 0, 0, 0, 8.5, 11);
                                  }});
  const fs::path pdf = app.path("black.pdf");
  write_pdf_pages(pdf, pages);
  int status = 0;
  std::string said = app.ipptool(
      print_job_test("black.pdf", "application/pdf", pdf,
                     "  ATTR enum print-quality 5\n", false),
      "", &status);
  ASSERT_EQ(status, 0) << said;
  ASSERT_TRUE(printer.receiving(16384, std::chrono::seconds(60)));
  said = app.ipptool("{\n  NAME \"Cancel-Job\"\n" + operation("Cancel-Job") +
                         "  ATTR integer job-id 1\n  STATUS successful-ok\n}\n"
                         "{\n  NAME \"Until cancelled\"\n" +
                         operation("Get-Job-Attributes") +
                         "  ATTR integer job-id 1\n  STATUS successful-ok\n"
                         "  DELAY \"0.05,0.1\"\n"
                         "  EXPECT job-state WITH-VALUE 7 REPEAT-NO-MATCH "
                         "REPEAT-LIMIT 1200\n}\n",
                     "", &status);
  EXPECT_EQ(status, 0) << said << app.log();
  const std::vector<std::string> jobs =
      printer.jobs(1, std::chrono::seconds(60));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_LT(jobs[0].size(), 16u * 1000 * 1000);
  EXPECT_TRUE(jobs[0].ends_with("\x1b@"))
      << jobs[0].substr(jobs[0].size() - 40);
  ASSERT_TRUE(app.alive()) << app.log();
}

// Without Poppler's programs the server does not list PDF, and refuses
// it as any format it does not take, typed or told by its first bytes.
TEST(PdfWithoutPopplerTest, PdfIsRefusedWhenSent) {
  const fs::path root =
      fs::temp_directory_path() / ("zep_app_nopdf_" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "empty");
  const fs::path empty_path = root / "empty";
  PrinterApp app(root / "app", "file://" + (root / "app" / "out").string() +
                                   "?ext=prn",
                 {}, empty_path.string());
  ASSERT_TRUE(app.ready()) << app.log();
  int status = 0;
  std::string said = app.ipptool(
      "{\n  NAME \"Formats\"\n" + operation("Get-Printer-Attributes") +
          "  STATUS successful-ok\n"
          "  EXPECT document-format-supported WITH-VALUE image/png\n"
          "  DISPLAY document-format-supported\n}\n",
      "-v", &status);
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(said.find("application/pdf"), std::string::npos) << said;
  const fs::path pdf = app.path("pdf");
  write_file(pdf.string(), "%PDF-1.4\n1 0 obj\n<<>>\nendobj\n");
  for (const char* format : {"application/pdf", "application/octet-stream"}) {
    SCOPED_TRACE(format);
    said = app.ipptool("{\n  NAME \"Print-Job\"\n" + operation("Print-Job") +
                           "  ATTR mimeMediaType document-format " + format +
                           "\n  FILE \"" + pdf.string() +
                           "\"\n  STATUS "
                           "client-error-document-format-not-supported\n}\n",
                       "", &status);
    EXPECT_EQ(status, 0) << said;
  }
  ASSERT_TRUE(app.alive()) << app.log();
  fs::remove_all(root);
}

}  // namespace
}  // namespace zep::testing
