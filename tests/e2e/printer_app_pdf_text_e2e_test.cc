// PDF pages that are text print in the printer's own characters: text
// made into PDF by CUPS's texttopdf (as an everywhere queue does) prints
// as ESC/P text, its ink where Poppler draws the source page; pages with
// pictures or a proportional font print as bit images.

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/printer_app_fixture.h"

namespace zep::testing {
namespace {

using namespace std::string_literals;

constexpr char kTextToPdf[] = "/usr/lib/cups/filter/texttopdf";
constexpr double kCell = 0.1;
constexpr int kRows = 110;    // Letter's tenth-inch cells down
constexpr int kColumns = 85;  // and across
// A cell holds ink when it is this dark against the page's own inked
// cells: the printer's letters are heavier than Courier's thin strokes,
// and each page is measured by its own weight.
constexpr double kInkedCell = 0.2;

// An invoice as a business system prints it: columns of figures at fixed
// places, a ruled table of - and |, blank lines between its parts.
std::string invoice_text() {
  std::string text =
      "ACME Tools Ltd                                  INVOICE No. 2027-0042\n"
      "12 Forge Lane, Sheffield S1 2AB                 Date: 2027-01-02\n"
      "VAT GB 123 4567 89                              Customer: 10442\n"
      "\n"
      "Bill to: Northern Joinery & Sons, Unit 7, Mill Road, Leeds LS9 8QT\n"
      "\n"
      "+------+--------------------------------+-----------+-----------+\n"
      "| Qty  | Item                           | Unit      | Amount    |\n"
      "+------+--------------------------------+-----------+-----------+\n";
  const char* items[] = {"Hammer, claw 16 oz", "Chisel set (6)",
                         "Tenon saw 12 in",    "Wood glue 1 l",
                         "Sandpaper P120 x50", "Brad nails 40 mm (1 kg)",
                         "Try square 9 in",    "Marking gauge"};
  int n = 0;
  for (const char* item : items) {
    ++n;
    char row[128];
    std::snprintf(row, sizeof row, "| %4d | %-30s | %9.2f | %9.2f |\n", n, item,
                  3.75 * n, 3.75 * n * n);
    text += row;
  }
  text +=
      "+------+--------------------------------+-----------+-----------+\n"
      "                                          Net          472.50\n"
      "                                          VAT (20%)     94.50\n"
      "                                          Total        567.00\n"
      "\n"
      "Payment within 30 days to sort code 12-34-56, account 87654321.\n"
      "Thank you for your business!\n";
  return text;
}

// Gray PGM from pdftoppm: the source page's ink, in cells.
DarknessMap source_cells(const fs::path& pdf, int page = 1) {
  int status = 0;
  const std::string n = std::to_string(page);
  const std::string bytes =
      command_output("pdftoppm -gray -cropbox -f " + n + " -l " + n +
                         " -r 120 '" + pdf.string() + "' 2>/dev/null",
                     &status);
  EXPECT_EQ(status, 0);
  std::istringstream in(bytes);
  std::string magic;
  int width = 0, height = 0, most = 0;
  in >> magic >> width >> height >> most;
  in.get();
  const std::size_t start = static_cast<std::size_t>(in.tellg());
  DarknessMap map(kRows, std::vector<double>(kColumns, 0));
  if (magic != "P5" || bytes.size() < start + std::size_t(width) * height) {
    ADD_FAILURE() << "pdftoppm gave no page";
    return map;
  }
  const int per_cell = 12;  // 120 dpi
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      double sum = 0;
      for (int y = r * per_cell; y < (r + 1) * per_cell && y < height; ++y)
        for (int x = c * per_cell; x < (c + 1) * per_cell && x < width; ++x)
          sum += 1 - static_cast<unsigned char>(
                         bytes[start + std::size_t(y) * width + x]) /
                         255.0;
      map[r][c] = sum / (per_cell * per_cell);
    }
  return map;
}

// How well the printed page's inked cells match the source's: the F1 of
// the printed cells against the source's.
// The mean darkness of the cells with any ink.
double inked_mean(const DarknessMap& map) {
  double sum = 0;
  int cells = 0;
  for (const std::vector<double>& row : map)
    for (double ink : row)
      if (ink > 0.01) {
        sum += ink;
        ++cells;
      }
  return cells ? sum / cells : 1;
}

double ink_f1(const DarknessMap& printed, const DarknessMap& source) {
  const double printed_mean = inked_mean(printed);
  const double source_mean = inked_mean(source);
  int both = 0, printed_only = 0, source_only = 0;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const bool p = r < int(printed.size()) && c < int(printed[r].size()) &&
                     printed[r][c] > kInkedCell * printed_mean;
      const bool s = source[r][c] > kInkedCell * source_mean;
      both += p && s;
      printed_only += p && !s;
      source_only += s && !p;
    }
  return both == 0 ? 0 : 2.0 * both / (2.0 * both + printed_only + source_only);
}

// Whether the printer's bytes hold a bit image (ESC *).
bool has_bit_image(const std::string& escp) {
  return escp.find("\x1b*") != std::string::npos;
}

class PdfTextTest : public PrinterAppTest {
 protected:
  void SetUp() override {
    PrinterAppTest::SetUp();
    if (!fs::exists(kTextToPdf))
      GTEST_SKIP() << "needs CUPS's texttopdf";
  }
  std::string print_pdf(const std::string& name, const fs::path& pdf,
                        const std::string& attributes) {
    return print("pdftext-" + name, "application/pdf", pdf, attributes);
  }
  // texttopdf's PDF of `text` with its `options` (cpi=, lpi=), as a CUPS
  // queue runs it for `lp file.txt`.
  // With `utf8`, as an everywhere queue runs it: CHARSET=utf-8, its font
  // a TrueType one showing glyph numbers.
  fs::path text_to_pdf(const std::string& name, const std::string& text,
                       const std::string& options, bool utf8 = false) {
    const fs::path txt = app_->path(name + ".txt");
    const fs::path pdf = app_->path(name + ".pdf");
    write_file(txt.string(), text);
    int status = 0;
    std::string charset = utf8 ? "env CHARSET=utf-8 " : "env -u CHARSET ";
    const std::string said = command_output(
        charset + std::string(kTextToPdf) + " 1 tester '" + name + "' 1 '" +
            options + "' '" + txt.string() + "' 2>&1 > '" + pdf.string() + "'",
        &status);
    EXPECT_EQ(status, 0) << said;
    return pdf;
  }
  DarknessMap drawn(const std::string& escp) {
    return preview_darkness(escp, app_->path(""), kCell);
  }
};

struct TextPdfCase {
  const char* name;
  const char* options;  // texttopdf's
  int quality;          // print-quality
  int pitch;            // the printer's pitch chosen: ESC P, ESC M, SI
  double least_f1;
};

// texttopdf's pages at its pitches and line spacings print as text, ink
// where the source page has it, a few KB a page.
TEST_F(PdfTextTest, TextToPdfPagesPrintAsText) {
  const TextPdfCase cases[] = {
      {"default", "", 4, 10, 0.9},
      // Draft's letters are drawn in a bolder face, which spills into the
      // cells below more lines of 6 to the inch than NLQ's (0.89).
      {"draft", "", 3, 10, 0.85},
      {"cpi12", "cpi=12", 4, 12, 0.9},
      {"cpi17", "cpi=17", 4, 17, 0.9},
      {"cpi20", "cpi=20", 4, 20, 0.9},
      {"lpi8", "lpi=8", 4, 10, 0.9},
      {"cpi12_lpi8", "cpi=12 lpi=8", 3, 12, 0.9},
  };
  const std::string text = invoice_text();
  for (const TextPdfCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path pdf = text_to_pdf(c.name, text, c.options);
    const std::string printed = print_pdf(
        c.name, pdf,
        "  ATTR enum print-quality " + std::to_string(c.quality) + "\n");
    EXPECT_FALSE(has_bit_image(printed)) << app_->log();
    EXPECT_LT(printed.size(), 12u * 1024);
    const char* pitch = c.pitch == 10   ? "\x1bP\x12"
                        : c.pitch == 12 ? "\x1bM\x12"
                        : c.pitch == 17 ? "\x1bP\x0f"
                                        : "\x1bM\x0f";
    EXPECT_NE(printed.find(pitch), std::string::npos);
    // A word's letters and the spaces between words go out as they are;
    // at 17 cpi, the printer's 17.14 is put right every few letters.
    EXPECT_NE(printed.find(c.pitch == 17 ? "Hammer," : "Hammer, claw 16 oz"),
              std::string::npos);
    EXPECT_GE(ink_f1(drawn(printed), source_cells(pdf)), c.least_f1);
  }
}

// A price list in UTF-8: accents, box drawing, and the characters whose
// glyph numbers in texttopdf's font Poppler would read as white space.
std::string utf8_text() {
  return "╔══════════"
         "═══════════"
         "═══════════"
         "══╗\n"
         "║ Bäckerei Müller & Söhne (Größe) ║\n"
         "╚══════════"
         "═══════════"
         "═══════════"
         "══╝\n"
         "\n"
         "┌──────────"
         "┬──────────"
         "┐\n"
         "│ Artikel  │ Preis    │\n"
         "├──────────"
         "┼──────────"
         "┤\n"
         "│ Brötchen │ 12 * ½   │\n"
         "│ Äpfel    │ £3.50    │\n"
         "│ Öl, Übel │ 'à la'   │\n"
         "└──────────"
         "┴──────────"
         "┘\n"
         "\n"
         "Café: total = 5 * (1 + 2) & 'done'\n";
}

// texttopdf's pages of UTF-8 text print as text at its pitches and line
// spacings, each character the printer's code page 437 one.
TEST_F(PdfTextTest, TextToPdfUtf8PagesPrintAsText) {
  const TextPdfCase cases[] = {
      {"utf8_default", "", 4, 10, 0.9},
      {"utf8_cpi12", "cpi=12", 4, 12, 0.9},
      {"utf8_cpi17", "cpi=17", 4, 17, 0.9},
      {"utf8_lpi8", "lpi=8", 4, 10, 0.9},
  };
  for (const TextPdfCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path pdf = text_to_pdf(c.name, utf8_text(), c.options, true);
    const std::string printed = print_pdf(
        c.name, pdf,
        "  ATTR enum print-quality " + std::to_string(c.quality) + "\n");
    EXPECT_FALSE(has_bit_image(printed)) << app_->log();
    EXPECT_LT(printed.size(), 12u * 1024);
    // Each in code page 437: the accents, the rules and their corners and
    // crossings, ½ and £.
    const char* const in_437[] = {
        "Caf\x82",  "B\204ckerei",  "M\x81ller", "S\x94hne", "Gr\x94\341e",
        "\x8epfel", "\x99l",        "\232bel",   "\x85 la",  "\xc4\xc4\xc4",
        "\xc5",     "\xc9\xcd\xcd", "\xba",      "\xab",     "\2343.50"};
    for (const char* bytes : in_437)
      EXPECT_NE(printed.find(bytes), std::string::npos) << bytes;
    for (const char* bytes : {"&", "'", "(", ")", "*", "="})
      EXPECT_NE(printed.find(bytes), std::string::npos) << bytes;
    if (c.pitch != 17) {
      EXPECT_NE(printed.find("total = 5 * (1 + 2) & 'done'"),
                std::string::npos);
    }
    EXPECT_GE(ink_f1(drawn(printed), source_cells(pdf)), c.least_f1);
  }
}

// A UTF-8 page whose font cannot say which letters it draws (its cmap
// gone) prints as a bit image, as every such page did before.
TEST_F(PdfTextTest, AUtf8PageWhoseFontHasNoCmapPrintsAsABitImage) {
  const fs::path pdf = text_to_pdf("nocmap", utf8_text(), "", true);
  std::string bytes = read_file(pdf.string());
  // The font program's table directory: its cmap under another tag, and
  // its glyph names, which FreeType would make a cmap of.
  const std::size_t cmap = bytes.find("cmap");
  ASSERT_NE(cmap, std::string::npos);
  bytes.replace(cmap, 4, "xmap");
  const std::size_t post = bytes.find("post", cmap);
  if (post != std::string::npos && post < cmap + 16 * 32)
    bytes.replace(post, 4, "xost");
  write_file(pdf.string(), bytes);
  const std::string printed =
      print_pdf("nocmap", pdf, "  ATTR enum print-quality 4\n");
  EXPECT_TRUE(has_bit_image(printed)) << app_->log();
  EXPECT_NE(app_->log().find("no Unicode cmap"), std::string::npos)
      << app_->log();
}

// A server with no zep-pdf-unicode beside it or on its PATH prints
// texttopdf's UTF-8 pages as bit images, as before, and says why.
TEST_F(PdfTextTest, WithoutTheFontMapperAUtf8PagePrintsAsABitImage) {
  const std::string pid = std::to_string(getpid());
  const fs::path lone = fs::temp_directory_path() / ("zep_lone_bin_" + pid);
  fs::create_directories(lone);
  fs::copy_file(ZEP_PRINTER_APP_BINARY, lone / "zep-printer-app",
                fs::copy_options::overwrite_existing);
  const fs::path pdf = text_to_pdf("lone", utf8_text(), "", true);
  {
    const fs::path root = fs::temp_directory_path() / ("zep_lone_app_" + pid);
    PrinterApp app(root, "file://" + (root / "out").string() + "?ext=prn", {},
                   "/usr/bin:/bin", (lone / "zep-printer-app").string());
    ASSERT_TRUE(app.ready()) << app.log();
    int status = 0;
    const std::string said =
        app.ipptool(print_job_test("lone", "application/pdf", pdf,
                                   "  ATTR enum print-quality 4\n"),
                    "", &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_TRUE(has_bit_image(take_output(app.out()))) << app.log();
    EXPECT_NE(app.log().find("zep-pdf-unicode is not installed"),
              std::string::npos)
        << app.log();
  }
  fs::remove_all(lone);
}

// `lp` of a UTF-8 text to a CUPS queue made with `lpadmin -m everywhere`:
// CUPS makes it a PDF with texttopdf, and the printer prints it as text,
// no larger than twice the CUPS text driver's listing of the same file.
TEST_F(PdfTextTest, Utf8TextThroughACupsEverywhereQueuePrintsAsText) {
  if (!fs::exists(kCupsd) || geteuid() != 0)
    GTEST_SKIP() << "needs root and cupsd";
  PrivateCupsd cupsd(fs::temp_directory_path() /
                     ("zep_cupsd_utf8_" + std::to_string(getpid())));
  ASSERT_EQ(cupsd.add_everywhere_queue("zepapp", app_->uri()), "");
  const fs::path txt = app_->path("prices.txt");
  write_file(txt.string(), utf8_text());
  int status = 0;
  std::string said = cupsd.client("lp -d zepapp " + txt.string(), &status);
  ASSERT_EQ(status, 0) << said;
  // CUPS has sent the job once it lists none, and the printer has printed
  // it once it is idle with no job queued.
  for (int i = 0; i < 600; ++i) {
    said = cupsd.client("lpstat -o zepapp", &status);
    if (status == 0 && said.empty())
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(said, "") << read_file((cupsd.root() / "log/error_log").string());
  said = app_->ipptool(until_idle_test(), "", &status);
  ASSERT_EQ(status, 0) << said;
  const std::string printed = take_output(app_->out());
  ASSERT_TRUE(printed.starts_with("\x1b@"))
      << read_file((cupsd.root() / "log/error_log").string()) << app_->log();
  EXPECT_FALSE(has_bit_image(printed)) << app_->log();
  EXPECT_NE(printed.find("Caf\x82: total = 5 * (1 + 2) & 'done'"),
            std::string::npos);
  EXPECT_NE(printed.find("\xc3\xc4\xc4"), std::string::npos);  // ├──
  const std::string listing = filter_listing(
      "prices.txt", 1, "print-quality=4 media=na_letter_8.5x11in", txt);
  EXPECT_LE(printed.size(), 2 * listing.size())
      << printed.size() << " bytes as text, " << listing.size()
      << " from the text driver";
}

// A text of several pages prints page by page, each on its own form.
TEST_F(PdfTextTest, ALongTextPrintsPageByPage) {
  std::string text;
  for (int line = 1; line <= 150; ++line)
    text += "Line " + std::to_string(line) + " of the ledger: " +
            std::string(static_cast<std::size_t>(line % 40), '=') + "\n";
  const fs::path pdf = text_to_pdf("long", text, "");
  const std::string printed =
      print_pdf("long", pdf, "  ATTR enum print-quality 4\n");
  EXPECT_FALSE(has_bit_image(printed));
  write_file(app_->path("long.prn").string(), printed);
  int status = 0;
  command_output(std::string(ZEP_PREVIEW_BINARY) + " -o '" +
                     app_->path("long.png").string() + "' '" +
                     app_->path("long.prn").string() + "' 2>&1",
                 &status);
  ASSERT_EQ(status, 0);
  int pages = 0;
  for (; fs::exists(app_->path("long-" + std::to_string(pages + 1) + ".png"));
       ++pages) {
    SCOPED_TRACE("page " + std::to_string(pages + 1));
    EXPECT_GE(
        ink_f1(darkness_of_png(
                   app_->path("long-" + std::to_string(pages + 1) + ".png"),
                   kCell),
               source_cells(pdf, pages + 1)),
        0.9);
  }
  EXPECT_EQ(pages, 3);
}

// The text route sends no more than twice what the CUPS text driver sends
// for the same file.
TEST_F(PdfTextTest, ATextPageIsNoLargerThanTwiceTheTextDriversListing) {
  const std::string text = invoice_text();
  const fs::path pdf = text_to_pdf("size", text, "");
  const std::string printed =
      print_pdf("size", pdf, "  ATTR enum print-quality 4\n");
  const std::string listing =
      filter_listing("size.txt", 1, "print-quality=4 media=na_letter_8.5x11in",
                     app_->path("size.txt"));
  ASSERT_FALSE(has_bit_image(printed));
  EXPECT_LE(printed.size(), 2 * listing.size())
      << printed.size() << " bytes as text, " << listing.size()
      << " from the text driver";
}

void draw_words(cairo_t* cr, const char* family, double size) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  for (int line = 0; line < 20; ++line) {
    cairo_move_to(cr, 72, 72 + line * 14);
    cairo_show_text(cr, "Minimum wage, illicit milling: proportional text.");
  }
}

struct PicturePdfCase {
  const char* name;
  std::function<void(cairo_t*)> draw;
  const char* attributes;
};

// What the printer's characters cannot show prints as a bit image, and so
// does any page when the setting or the quality says so.
TEST_F(PdfTextTest, PagesThatAreNotTheirTextPrintAsBitImages) {
  const fs::path courier = text_to_pdf("courier", invoice_text(), "");
  const PicturePdfCase cases[] = {
      {"proportional", [](cairo_t* cr) { draw_words(cr, "serif", 11); }, ""},
      {"photo",
       [](cairo_t* cr) {
         draw_words(cr, "monospace", 12);
         cairo_pattern_t* ramp = cairo_pattern_create_linear(0, 0, 300, 0);
         cairo_pattern_add_color_stop_rgb(ramp, 0, 0.2, 0.2, 0.2);
         cairo_pattern_add_color_stop_rgb(ramp, 1, 0.9, 0.9, 0.9);
         cairo_set_source(cr, ramp);
         cairo_rectangle(cr, 72, 400, 300, 200);
         cairo_fill(cr);
         cairo_pattern_destroy(ramp);
       },
       ""},
      // Text on a shaded field.
      {"shaded",
       [](cairo_t* cr) {
         cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
         cairo_rectangle(cr, 60, 60, 480, 300);
         cairo_fill(cr);
         draw_words(cr, "monospace", 12);
       },
       ""},
      {"never", nullptr, "  ATTR keyword zep-pdf-text never\n"},
      {"high", nullptr, ""},
  };
  for (const PicturePdfCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path pdf = courier;
    if (c.draw) {
      pdf = app_->path(std::string(c.name) + ".pdf");
      cairo_surface_t* surface =
          cairo_pdf_surface_create(pdf.c_str(), 8.5 * 72, 11 * 72);
      cairo_t* cr = cairo_create(surface);
      c.draw(cr);
      cairo_show_page(cr);
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
    }
    const int quality = std::string(c.name) == "high" ? 5 : 4;
    const std::string printed =
        print_pdf(c.name, pdf,
                  "  ATTR enum print-quality " + std::to_string(quality) +
                      "\n" + c.attributes);
    EXPECT_TRUE(has_bit_image(printed)) << app_->log();
  }
}

// An invoice form as business software draws it: monospaced text in
// ruled boxes, under a logo. The text prints as text, each field in its
// box, and the rules and the logo as bit-image strips between its lines.
TEST_F(PdfTextTest, AFormPrintsItsTextAsTextAndItsBoxesAsBitImages) {
  const fs::path pdf = app_->path("form.pdf");
  cairo_surface_t* surface =
      cairo_pdf_surface_create(pdf.c_str(), 8.5 * 72, 11 * 72);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_arc(cr, 72, 72, 24, 0, 2 * M_PI);  // the logo
  cairo_fill(cr);
  cairo_set_line_width(cr, 1);
  const struct {
    double x, y, w, h;
    const char* label;
    const char* value;
  } fields[] = {
      {108, 130, 216, 40, "Customer", "Northern Joinery"},
      {340, 130, 160, 40, "Invoice", "2027-0042"},
      {108, 190, 392, 40, "Deliver to", "Unit 7, Mill Road, Leeds"},
      {108, 250, 120, 40, "Net", "472.50"},
      {240, 250, 120, 40, "VAT", "94.50"},
      {372, 250, 128, 40, "Total", "567.00"},
  };
  cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  for (const auto& f : fields) {
    cairo_rectangle(cr, f.x, f.y, f.w, f.h);
    cairo_stroke(cr);
    cairo_move_to(cr, f.x + 6, f.y + 14);
    cairo_show_text(cr, f.label);
    cairo_move_to(cr, f.x + 6, f.y + 32);
    cairo_show_text(cr, f.value);
  }
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  const std::string printed =
      print_pdf("form", pdf, "  ATTR enum print-quality 4\n");
  EXPECT_NE(printed.find("Northern Joinery"), std::string::npos) << app_->log();
  EXPECT_TRUE(has_bit_image(printed));
  EXPECT_LT(printed.size(), 12u * 1024);
  EXPECT_GE(ink_f1(drawn(printed), source_cells(pdf)), 0.9);
}

// Accents and box drawing in a monospaced font print as the printer's
// own code page 437 characters.
TEST_F(PdfTextTest, AccentsAndBoxDrawingPrintAsThePrintersCharacters) {
  const fs::path pdf = app_->path("accents.pdf");
  cairo_surface_t* surface =
      cairo_pdf_surface_create(pdf.c_str(), 8.5 * 72, 11 * 72);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  const char* lines[] = {
      "\u250c\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
      "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510",
      "\u2502 Caf\u00e9 na\u00efve   \u2502",
      "\u2502 Gr\u00f6\u00dfe \u00bd \u00b1 \u00b0  \u2502",
      "\u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
      "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2518"};
  for (int i = 0; i < 4; ++i) {
    cairo_move_to(cr, 72, 72 + i * 14);
    cairo_show_text(cr, lines[i]);
  }
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  const std::string printed =
      print_pdf("accents", pdf, "  ATTR enum print-quality 4\n");
  EXPECT_FALSE(has_bit_image(printed)) << app_->log();
  // \u00e9 and \u00ef, the corner and the rule, in code page 437.
  EXPECT_NE(printed.find("Caf\x82 na\x8bve"), std::string::npos);
  EXPECT_NE(printed.find("\xda\xc4\xc4"), std::string::npos);
  EXPECT_NE(printed.find("Gr\x94\xe1"
                         "e \xab \xf1 \xf8"),
            std::string::npos);
  EXPECT_GE(ink_f1(drawn(printed), source_cells(pdf)), 0.9);
}

// A monospaced page of text drawn by cairo (embedded font, its letters
// mapped to Unicode) prints as text too, where the page puts it.
TEST_F(PdfTextTest, AMonospacedPageFromAnyMakerPrintsAsText) {
  const fs::path pdf = app_->path("mono.pdf");
  cairo_surface_t* surface =
      cairo_pdf_surface_create(pdf.c_str(), 8.5 * 72, 11 * 72);
  cairo_t* cr = cairo_create(surface);
  draw_words(cr, "monospace", 12);
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  const std::string printed =
      print_pdf("mono", pdf, "  ATTR enum print-quality 4\n");
  EXPECT_FALSE(has_bit_image(printed)) << app_->log();
  EXPECT_GE(ink_f1(drawn(printed), source_cells(pdf)), 0.9);
}

// An invoice as an office program sets it in a monospaced `family`: a
// logo, its title at 24 pt (5 cpi), a bold header row over a rule, and
// plain rows under it.
void draw_styled_invoice(cairo_t* cr, const char* family) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_arc(cr, 90, 84, 18, 0, 2 * M_PI);  // the logo
  cairo_fill(cr);
  const auto font = [cr, family](cairo_font_weight_t weight, double size) {
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, weight);
    cairo_set_font_size(cr, size);
  };
  const auto show = [cr](double x, double y, const char* text) {
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text);
  };
  font(CAIRO_FONT_WEIGHT_NORMAL, 24);
  show(360, 100, "INVOICE");
  font(CAIRO_FONT_WEIGHT_NORMAL, 12);
  show(360, 122, "No. 2027-0042");
  show(72, 140, "ACME Tools Ltd, 12 Forge Lane, Sheffield");
  font(CAIRO_FONT_WEIGHT_BOLD, 12);
  show(72, 180, "Qty  Item                      Unit    Amount");
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, 72, 185);
  cairo_line_to(cr, 540, 185);
  cairo_stroke(cr);
  font(CAIRO_FONT_WEIGHT_NORMAL, 12);
  const char* items[] = {"Hammer, claw 16 oz", "Chisel set (6)",
                         "Tenon saw 12 in",    "Wood glue 1 l",
                         "Sandpaper P120 x50", "Brad nails 40 mm (1 kg)",
                         "Try square 9 in",    "Marking gauge"};
  double y = 200;
  for (int n = 1; const char* item : items) {
    char row[128];
    std::snprintf(row, sizeof row, "%3d  %-24s %7.2f %9.2f", n, item, 3.75 * n,
                  3.75 * n * n);
    show(72, y, row);
    y += 14;
    ++n;
  }
  show(72, y + 14, "                              Net        472.50");
  font(CAIRO_FONT_WEIGHT_BOLD, 12);
  show(72, y + 28, "                              Total      567.00");
  font(CAIRO_FONT_WEIGHT_NORMAL, 12);
  show(72, y + 56, "Payment within 30 days. Thank you for your business!");
}

// A page drawn by `draw` into a Letter PDF.
fs::path cairo_pdf(const fs::path& pdf,
                   const std::function<void(cairo_t*)>& draw) {
  cairo_surface_t* surface =
      cairo_pdf_surface_create(pdf.c_str(), 8.5 * 72, 11 * 72);
  cairo_t* cr = cairo_create(surface);
  draw(cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return pdf;
}

struct StyledCase {
  const char* family;
  double least_f1;
};

// Bold words print between ESC E and ESC F, the 24-pt title twice as wide
// and twice as tall as the printer's letters, and the page as text with
// its rule and logo in strips, its ink where Poppler draws it.
TEST_F(PdfTextTest, BoldWordsAndALargeTitlePrintInThePrintersOwnModes) {
  const StyledCase cases[] = {
      {"monospace", 0.9},
      // Poppler boxes Nimbus Mono PS (fontconfig's Courier) from 0.6 em
      // above its baseline to 0.4 below, where the layout takes the box
      // of the standard Courier: its lines print 2 pt low (0.88).
      {"Courier", 0.85},
  };
  for (const StyledCase& c : cases) {
    SCOPED_TRACE(c.family);
    const std::string name = std::string("styled_") + c.family;
    const fs::path pdf =
        cairo_pdf(app_->path(name + ".pdf"),
                  [&c](cairo_t* cr) { draw_styled_invoice(cr, c.family); });
    const std::string printed =
        print_pdf(name, pdf, "  ATTR enum print-quality 4\n");
    EXPECT_NE(app_->log().find("its rules and boxes as bit images"),
              std::string::npos)
        << app_->log();
    EXPECT_LT(printed.size(), 12u * 1024);
    EXPECT_NE(printed.find("\x1b"
                           "EQty  Item"),
              std::string::npos);
    EXPECT_NE(printed.find("Amount\x1b"
                           "F"),
              std::string::npos);
    EXPECT_NE(printed.find("\x1b"
                           "ETotal      567.00\x1b"
                           "F"),
              std::string::npos);
    EXPECT_NE(printed.find("\x1bW\x01\x1bw\x01INVOICE\x1bw\x00\x1bW\x00"s),
              std::string::npos);
    // Plain words print plain.
    EXPECT_NE(printed.find("Net        472.50"), std::string::npos);
    EXPECT_EQ(printed.find("\x1b"
                           "ENet"),
              std::string::npos);
    EXPECT_EQ(printed.find("\x1b"
                           "E  1  Hammer"),
              std::string::npos);
    EXPECT_GE(ink_f1(drawn(printed), source_cells(pdf)), c.least_f1);
  }
}

// When the bold font's name says nothing of its weight, pdftohtml cannot
// tell it, and its words print plain: the page still prints as text.
TEST_F(PdfTextTest, WordsWhoseFontCannotBeToldPrintPlain) {
  const fs::path pdf = cairo_pdf(app_->path("unnamed.pdf"), [](cairo_t* cr) {
    draw_styled_invoice(cr, "monospace");
  });
  std::string bytes = read_file(pdf.string());
  for (std::size_t at = 0;
       (at = bytes.find("DejaVuSansMono-Bold", at)) != std::string::npos;)
    bytes.replace(at + 15, 4, "Wide");
  write_file(pdf.string(), bytes);
  const std::string printed =
      print_pdf("unnamed", pdf, "  ATTR enum print-quality 4\n");
  EXPECT_NE(app_->log().find("prints as text"), std::string::npos)
      << app_->log();
  EXPECT_NE(printed.find("Qty  Item"), std::string::npos);
  EXPECT_EQ(printed.find("\x1b"
                         "E"),
            std::string::npos);
  EXPECT_NE(printed.find("\x1bW\x01\x1bw\x01INVOICE"), std::string::npos);
}

}  // namespace
}  // namespace zep::testing
