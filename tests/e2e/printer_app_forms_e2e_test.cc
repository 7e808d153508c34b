// The printer application's forms end to end: each form the driver offers
// (and a custom size) through each route a document takes, drawn back by
// zep-preview and followed down the paper by a reading of the bytes of
// our own: every page at its form's top, none blank, and the paper at the
// next form's top when the job ends.
#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "e2e/printer_app_fixture.h"

namespace zep::testing {
namespace {

constexpr int kUnits = 216;  // ESC J's unit, in which the paper is followed

struct TestForm {
  const char* name;
  const char* media;  // its name, or null for a custom size by media-col
  int width;          // 1/100 mm
  int length;
};

const TestForm kForms[] = {
    {"letter", "na_letter_8.5x11in", 21590, 27940},
    {"a4", "iso_a4_210x297mm", 21000, 29700},
    {"fanfold_12in", "na_fanfold-eur_8.5x12in", 21590, 30480},
    {"half_form", "oe_half-form_8.5x5.5in", 21590, 13970},
    {"invoice_6in", "oe_invoice_8.5x6in", 21590, 15240},
    {"label_1in", "oe_label_3.5x1in", 8890, 2540},
    {"custom_8x7.25in", nullptr, 20320, 18415},
    // The longest, which ESC C sets in inches.
    {"custom_22in", nullptr, 21590, 55880},
};

// The top of a job's form `k`, in 1/216 in below the first: the nearest
// to k forms' length, whatever the length.
long top_of(const TestForm& form, long k) {
  return std::lround(static_cast<double>(k) * form.length * kUnits / 2540.0);
}

std::string media_attributes(const TestForm& form) {
  if (form.media)
    return std::string("  ATTR keyword media ") + form.media + "\n";
  return "  ATTR collection media-col {\n"
         "    MEMBER collection media-size {\n"
         "      MEMBER integer x-dimension " +
         std::to_string(form.width) +
         "\n"
         "      MEMBER integer y-dimension " +
         std::to_string(form.length) + "\n    }\n  }\n";
}

// Where a printer's paper goes for these bytes, as an FX-850 moves it: the
// place of every mark (a character or a bit-image column with dots), and
// where the paper stands at the end, in 1/216 in from where it started.
struct Paper {
  std::vector<long> marks;
  long end = 0;
  std::string not_understood;  // the first command this does not know
};

Paper follow(const std::string& bytes) {
  Paper paper;
  long y = 0, top = 0, length = 66 * 36, spacing = 36;
  const auto at = [&](std::size_t i) {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
  };
  for (std::size_t i = 0; i < bytes.size() && paper.not_understood.empty();) {
    const unsigned char c = at(i);
    if (c != 0x1b) {
      if (c == '\n') {
        y += spacing;
      } else if (c == '\f') {
        y = top + ((y - top) / length + 1) * length;
      } else if (c > ' ' && c != 0x7f) {
        paper.marks.push_back(y);
      } else if (c != '\r' && c != ' ' && c != '\t' && c != 0x0f &&
                 c != 0x12) {
        paper.not_understood = "byte " + std::to_string(c);
      }
      ++i;
      continue;
    }
    const unsigned char command = at(i + 1);
    switch (command) {
      case '@':
        top = y, spacing = 36, length = 66 * 36;
        i += 2;
        break;
      case 'C':
        if (at(i + 2) == 0) {
          length = at(i + 3) * kUnits;
          i += 4;
        } else {
          length = at(i + 2) * spacing;
          i += 3;
        }
        top = y;
        break;
      case 'J':
        y += at(i + 2);
        i += 3;
        break;
      case '*': {
        const std::size_t columns = at(i + 3) + 256u * at(i + 4);
        const std::size_t data = i + 5;
        if (std::any_of(bytes.begin() + static_cast<long>(data),
                        bytes.begin() + static_cast<long>(
                                            std::min(bytes.size(),
                                                     data + columns)),
                        [](char b) { return b != 0; }))
          paper.marks.push_back(y);
        i = data + columns;
        break;
      }
      case '$':
        i += 4;
        break;
      case 'U': case 'l': case 'x': case 'k': case 't':
        i += 3;
        break;
      case 'M': case 'P': case '6':
        i += 2;
        break;
      default:
        paper.not_understood = std::string("ESC ") + char(command);
    }
  }
  paper.end = y;
  return paper;
}

// A document of a route's, and the attributes it goes with.
struct Document {
  fs::path file;
  std::string format;
};

// A raster of `pages` pages of `form` at 72 dpi, PWG or Apple's: on each,
// a black bar 0.3 in from its top and another 0.35 in above its bottom.
void write_raster(const fs::path& file, cups_mode_t mode, const TestForm& form,
                  int pages) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  cups_raster_t* raster = cupsRasterOpen(fd, mode);
  cups_page_header2_t header;
  cupsRasterInitPWGHeader(&header, pwgMediaForSize(form.width, form.length),
                          "sgray_8", 72, 72, "one-sided", "normal");
  header.cupsInteger[CUPS_RASTER_PWG_TotalPageCount] =
      static_cast<unsigned>(pages);
  const double length = form.length / 2540.0;
  std::vector<unsigned char> row(header.cupsBytesPerLine);
  for (int page = 0; page < pages; ++page) {
    cupsRasterWriteHeader2(raster, &header);
    for (unsigned y = 0; y < header.cupsHeight; ++y) {
      const double inches = y / 72.0;
      const bool bar = (inches >= 0.3 && inches < 0.4) ||
                       (inches >= length - 0.45 && inches < length - 0.35);
      std::fill(row.begin(), row.end(), 255);
      if (bar)
        std::fill(row.begin() + 72, row.begin() + 144, 0);
      cupsRasterWritePixels(raster, row.data(), header.cupsBytesPerLine);
    }
  }
  cupsRasterClose(raster);
  close(fd);
}

// A PDF of `pages` pages of `form`, the same bars on each as the
// raster's.
void write_pdf_pages(const fs::path& file, const TestForm& form, int pages) {
  const double width = form.width / 2540.0 * 72;
  const double length = form.length / 2540.0 * 72;
  cairo_surface_t* surface =
      cairo_pdf_surface_create(file.c_str(), width, length);
  cairo_t* cr = cairo_create(surface);
  for (int page = 0; page < pages; ++page) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 72, 0.3 * 72, 72, 0.1 * 72);
    cairo_rectangle(cr, 72, length - 0.45 * 72, 72, 0.1 * 72);
    cairo_fill(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// How a document reaches the printer: what each of its jobs sends, and
// where its pages' first marks lie below their forms' tops (in 1/216 in,
// at most `slack` above that), or -1 where the picture's fitting decides.
struct Route {
  const char* name;
  std::function<std::vector<Document>(const TestForm&, int pages,
                                      const fs::path& dir)>
      documents;
  long first_mark;
  long slack;
};

const Route kRoutes[] = {
    {"text",
     [](const TestForm&, int pages, const fs::path& dir) {
       std::string text;
       for (int k = 1; k <= pages; ++k) {
         if (k > 1)
           text += '\f';
         text.append("Form ").append(std::to_string(k));
         text.append("\r\nits second line\r\n");
       }
       write_file((dir / "forms.txt").string(), text);
       return std::vector<Document>{{dir / "forms.txt", "text/plain"}};
     },
     0, 0},
    {"pwg",
     [](const TestForm& form, int pages, const fs::path& dir) {
       write_raster(dir / "forms.pwg", CUPS_RASTER_WRITE_PWG, form, pages);
       return std::vector<Document>{{dir / "forms.pwg", "image/pwg-raster"}};
     },
     // The bar's band of 8 rows at 72 dpi starts at or above it.
     std::lround(0.3 * kUnits), 8 * kUnits / 72},
    {"urf",
     [](const TestForm& form, int pages, const fs::path& dir) {
       write_raster(dir / "forms.urf", CUPS_RASTER_WRITE_APPLE, form, pages);
       return std::vector<Document>{{dir / "forms.urf", "image/urf"}};
     },
     std::lround(0.3 * kUnits), 8 * kUnits / 72},
    // Rendered at the head's grid: the bar's band of 8 rows at 72 dpi
    // starts at or above it.
    {"pdf",
     [](const TestForm& form, int pages, const fs::path& dir) {
       write_pdf_pages(dir / "forms.pdf", form, pages);
       return std::vector<Document>{{dir / "forms.pdf", "application/pdf"}};
     },
     std::lround(0.3 * kUnits), 8 * kUnits / 72},
    // A picture is one page: a job for each.
    {"png",
     [](const TestForm&, int pages, const fs::path& dir) {
       write_png(dir / "half.png");
       return std::vector<Document>(static_cast<std::size_t>(pages),
                                    {dir / "half.png", "image/png"});
     },
     -1, 0},
    {"jpeg",
     [](const TestForm&, int pages, const fs::path& dir) {
       write_jpeg(dir / "half.jpg");
       return std::vector<Document>(static_cast<std::size_t>(pages),
                                    {dir / "half.jpg", "image/jpeg"});
     },
     -1, 0},
};

class FormsTest : public PrinterAppTest {
 protected:
  // The printer's bytes for the route's documents on `form`, one job
  // after another, in draft.
  std::string print_on(const TestForm& form, const Route& route, int pages) {
    std::string bytes;
    const std::string attributes =
        media_attributes(form) + "  ATTR enum print-quality 3\n";
    for (const Document& document :
         route.documents(form, pages, app_->path("")))
      bytes += print(route.name, document.format, document.file, attributes);
    return bytes;
  }
};

// The pages zep-preview draws from `bytes` as PNG files: their heights in
// 1/216 in, and whether each has ink.
struct Drawn {
  std::vector<long> heights;
  std::vector<bool> inked;
};

Drawn draw(const std::string& bytes, const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with("drawn"))
      fs::remove(entry.path());
  write_file((dir / "forms.prn").string(), bytes);
  int status = 0;
  const std::string said = command_output(
      std::string(ZEP_PREVIEW_BINARY) + " -o " + (dir / "drawn.png").string() +
          " " + (dir / "forms.prn").string() + " 2>&1",
      &status);
  EXPECT_EQ(status, 0) << said;
  Drawn drawn;
  for (int k = 1;; ++k) {
    const fs::path png = dir / ("drawn-" + std::to_string(k) + ".png");
    if (!fs::exists(png))
      break;
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    bool ink = false;
    for (int y = 0; y < height && !ink; ++y)
      for (int x = 0; x < width && !ink; ++x)
        ink = data[y * stride + x * 4] < 128;
    cairo_surface_destroy(image);
    // The preview draws 120 pixels an inch.
    drawn.heights.push_back(std::lround(height * kUnits / 120.0));
    drawn.inked.push_back(ink);
  }
  return drawn;
}

// Every form through every route, three pages (three jobs of one
// picture): each page's marks within its form and its first where the
// route puts it, nothing on the form between them, the paper at the
// fourth form's top at the end, and zep-preview drawing three pages each
// its form's length.
TEST_F(FormsTest, EveryPageLandsAtItsFormsTop) {
  constexpr int kPages = 3;
  for (const Route& route : kRoutes) {
    for (const TestForm& form : kForms) {
      SCOPED_TRACE(std::string(route.name) + " on " + form.name);
      const std::string bytes = print_on(form, route, kPages);
      const Paper paper = follow(bytes);
      ASSERT_EQ(paper.not_understood, "");
      EXPECT_EQ(paper.end, top_of(form, kPages));
      for (int k = 0; k < kPages; ++k) {
        std::vector<long> on_form;
        for (long mark : paper.marks)
          if (mark >= top_of(form, k) && mark < top_of(form, k + 1))
            on_form.push_back(mark - top_of(form, k));
        ASSERT_FALSE(on_form.empty()) << "form " << k + 1 << " is blank";
        const long first = *std::min_element(on_form.begin(), on_form.end());
        if (route.first_mark >= 0) {
          EXPECT_LE(first, route.first_mark) << "form " << k + 1;
          EXPECT_GE(first, route.first_mark - route.slack) << "form " << k + 1;
        }
      }
      EXPECT_TRUE(std::all_of(paper.marks.begin(), paper.marks.end(),
                              [&](long mark) {
                                return mark >= 0 && mark < top_of(form, kPages);
                              }));
      const Drawn drawn = draw(bytes, app_->path(""));
      ASSERT_EQ(drawn.heights.size(), std::size_t{kPages});
      for (int k = 0; k < kPages; ++k) {
        EXPECT_NEAR(drawn.heights[k], top_of(form, k + 1) - top_of(form, k), 2)
            << "page " << k + 1;
        EXPECT_TRUE(drawn.inked[k]) << "page " << k + 1;
      }
    }
  }
}

// A thousand forms of a text job end a thousand forms down, to the 1/216
// in: on 6-inch forms the printer's form feed, on A4 the feeds that
// reckon every top from the first.
TEST_F(FormsTest, AThousandFormsEndAThousandFormsDown) {
  const TestForm* forms[] = {&kForms[4], &kForms[1]};
  for (const TestForm* form : forms) {
    SCOPED_TRACE(form->name);
    const std::string bytes = print_on(*form, kRoutes[0], 1000);
    const Paper paper = follow(bytes);
    ASSERT_EQ(paper.not_understood, "");
    EXPECT_EQ(paper.end, top_of(*form, 1000));
    if (form->length == 15240) {
      EXPECT_EQ(paper.end, 6000 * kUnits);
    }
    std::vector<long> firsts;
    for (long mark : paper.marks)
      if (firsts.empty() || mark >= top_of(*form, static_cast<long>(firsts.size())))
        firsts.push_back(mark);
    ASSERT_EQ(firsts.size(), 1000u);
    for (long k = 0; k < 1000; ++k)
      ASSERT_EQ(firsts[k], top_of(*form, k)) << "form " << k + 1;
    // zep-preview draws a thousand pages that add up to as much paper.
    write_file(app_->path("forms.prn").string(), bytes);
    int status = 0;
    const std::string pdf = app_->path("forms.pdf").string();
    command_output(std::string(ZEP_PREVIEW_BINARY) + " -o " + pdf + " " +
                       app_->path("forms.prn").string(),
                   &status);
    ASSERT_EQ(status, 0);
    const std::string info =
        command_output("pdfinfo -f 1 -l 1000 " + pdf, &status);
    ASSERT_EQ(status, 0) << info;
    double points = 0;
    int pages = 0;
    std::istringstream lines(info);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t size = line.find(" size: ");
      if (line.starts_with("Page") && size != std::string::npos) {
        const std::size_t x = line.find(" x ", size);
        points += std::stod(line.substr(x + 3));
        ++pages;
      }
    }
    EXPECT_EQ(pages, 1000);
    EXPECT_NEAR(points / 72 * kUnits, top_of(*form, 1000), 1);
  }
}

// A form feed in the text advances one form of the job's length: a label
// on labels, whatever the text before it.
TEST_F(FormsTest, AFormFeedInTheTextAdvancesOneForm) {
  for (const TestForm* form : {&kForms[5], &kForms[6]}) {
    SCOPED_TRACE(form->name);
    write_file(app_->path("feeds.txt").string(), "one\ftwo\fthree\r\nmore");
    const Paper paper =
        follow(print("feeds.txt", "text/plain", app_->path("feeds.txt"),
                     media_attributes(*form)));
    ASSERT_EQ(paper.not_understood, "");
    EXPECT_EQ(paper.end, top_of(*form, 3));
    // Each line where it stands: "one" at the top, "two" at the next
    // form's, "three" at the third's and "more" a line below it.
    std::vector<long> firsts;
    for (long mark : paper.marks)
      if (firsts.empty() || mark != firsts.back())
        firsts.push_back(mark);
    EXPECT_EQ(firsts, (std::vector<long>{0, top_of(*form, 1), top_of(*form, 2),
                                         top_of(*form, 2) + 36}));
  }
}

// A job on the forms of the job before goes on counting them, so that its
// feeds keep to the tops one job would have had (on A4 the second form is
// 2525/216 in, the first 2526); a job that left its last page in ended at
// no form's top, and the next counts afresh from where the paper stands.
TEST_F(FormsTest, AJobGoesOnCountingTheFormsOfTheJobBefore) {
  const TestForm& a4 = kForms[1];
  write_file(app_->path("one.txt").string(), "one\r\n");
  write_file(app_->path("two.txt").string(), "one\ftwo\r\n");
  const auto job = [&](const char* file, const std::string& extra) {
    return follow(print(file, "text/plain", app_->path(file),
                        media_attributes(a4) + extra));
  };
  // A job on another form ends the run before.
  const auto letter = [&] {
    print("one.txt", "text/plain", app_->path("one.txt"),
          media_attributes(kForms[0]));
  };
  letter();
  EXPECT_EQ(job("one.txt", "").end, 2526);
  EXPECT_EQ(job("one.txt", "").end, 2525);
  letter();
  job("two.txt", "  ATTR boolean zep-leave-last-page true\n");
  EXPECT_EQ(job("one.txt", "").end, 2526);
}

// Skipping over the perforation keeps half an inch blank on either side
// of it, on forms long enough to keep text between (a 1-inch label is
// not), whether the printer's form feed or the job's feeds end them.
TEST_F(FormsTest, SkippingThePerforationKeepsItsMarginsBlank) {
  struct Case {
    const TestForm& form;
    long blank;  // 1/216 in, at a form's top and above its end at least
  } const cases[] = {{kForms[2], kUnits / 2},
                     {kForms[6], kUnits / 2},
                     {kForms[5], 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form.name);
    std::string text;
    for (int line = 1; line <= 150; ++line)
      text += "line " + std::to_string(line) + "\n";
    write_file(app_->path("long.txt").string(), text);
    const Paper paper =
        follow(print("long.txt", "text/plain", app_->path("long.txt"),
                     media_attributes(c.form) +
                         "  ATTR boolean zep-skip-perforation true\n"));
    ASSERT_EQ(paper.not_understood, "");
    ASSERT_FALSE(paper.marks.empty());
    EXPECT_EQ(paper.marks.front(), c.blank);
    long form = 0;
    for (long mark : paper.marks) {
      while (mark >= top_of(c.form, form + 1))
        ++form;
      EXPECT_GE(mark - top_of(c.form, form), c.blank);
      // A line's top: the line itself is 1/6 in tall.
      EXPECT_LE(mark + 36, top_of(c.form, form + 1) - c.blank);
    }
    EXPECT_EQ(paper.end, top_of(c.form, form + 1));
  }
}

// The Media page in Debian's Chromium, driven by Playwright: it offers the
// forms and a custom size, and the form saved there is the next job's
// when the job names none.
TEST(FormsBrowserTest, TheFormSavedOnTheMediaPageIsTheNextJobs) {
  const fs::path script = ZEP_BROWSER_TESTS_DIR "/forms_media.mjs";
  if (!fs::exists("/usr/bin/chromium") || !fs::exists("/usr/bin/node") ||
      !fs::exists(ZEP_BROWSER_TESTS_DIR "/node_modules/playwright-core"))
    GTEST_SKIP() << "needs chromium, node and playwright-core "
                    "(npm ci --prefix tests/browser)";
  const fs::path root = fs::temp_directory_path() /
                        ("zep_forms_web_" + std::to_string(getpid()));
  PrinterApp app(root, "file://" + (root / "out").string() + "?ext=prn");
  ASSERT_TRUE(app.ready()) << app.log();
  write_file(app.path("a.txt").string(), "alpha\r\nbeta\r\n");
  struct Case {
    const char* size;
    std::string setup;  // the form's length as the job sets it
    long length;        // 1/216 in
  } const cases[] = {
      {"oe_invoice_8.5x6in", "\x1b" "C$", 6 * kUnits},
      {"custom:8x7.25", "\x1b" "C,", 1566},
      {"na_letter_8.5x11in", "", 11 * kUnits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    int status = 0;
    const std::string said = command_output(
        "HOME=" + (root / "home").string() + " node " + script.string() +
            " http://localhost:" + std::to_string(app.port()) + "/fx/media " +
            c.size + " 2>&1",
        &status);
    EXPECT_EQ(status, 0) << said;
    const std::string printed = app.ipptool(
        print_job_test("a.txt", "text/plain", app.path("a.txt"), ""), "",
        &status);
    EXPECT_EQ(status, 0) << printed;
    const std::string bytes = take_output(root / "out");
    const std::size_t table = bytes.find("\x1bt\x01");
    ASSERT_NE(table, std::string::npos);
    EXPECT_TRUE(bytes.substr(0, table).ends_with(c.setup))
        << ::testing::PrintToString(bytes.substr(0, table));
    const Paper paper = follow(bytes);
    EXPECT_EQ(paper.not_understood, "");
    EXPECT_EQ(paper.end, c.length);
  }
}

}  // namespace
}  // namespace zep::testing
