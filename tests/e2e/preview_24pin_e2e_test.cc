// What other drivers send to 24-pin and 9-pin Epson printers, drawn by
// zep-preview and read back with poppler: one test page through
// ghostscript's devices and through CUPS's own Epson drivers, each stream
// made at test time, compared as ink in tenth-inch cells with the page as
// ghostscript renders it at the stream's resolution.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "e2e/ink_cells.h"
#include "e2e/zep_fixture.h"

namespace zep::testing {
namespace {

// A letter page of what a printer's graphics must get right: large and
// small text, a frame round the page, a circle and a gray bar.
constexpr char kTestPage[] = R"(%!PS
/Helvetica-Bold findfont 28 scalefont setfont
72 700 moveto (A test page for 24 pins) show
/Times-Roman findfont 12 scalefont setfont
0 1 20 { /k exch def 72 660 k 14 mul sub moveto
  (The quick brown fox jumps over the lazy dog, line ) show
  k 3 string cvs show } for
newpath 3 setlinewidth 306 220 100 0 360 arc stroke
0.5 setgray 72 72 468 48 rectfill
0 setgray 1 setlinewidth 36 36 540 720 rectstroke
showpage
)";

// A stream and the resolution it was made at.
struct StreamCase {
  const char* name;
  // ghostscript's device and options, or a CUPS sample driver's PPD
  // (epson9, epson24) and its Resolution.
  const char* device;
  const char* option;
  int x_dpi, y_dpi;
  const char* printer;  // zep-preview's --printer, or "" to let it tell
};

class Preview24PinTest : public ZepTest {
 protected:
  void SetUp() override {
    ZepTest::SetUp();
    int status = 0;
    const std::string devices = command_output("gs -h 2>&1", &status);
    if (status != 0)
      GTEST_SKIP() << "needs ghostscript";
    for (const char* device : {"lq850", "necp6", "eps9high", "pgmraw"})
      if (devices.find(device) == std::string::npos)
        GTEST_SKIP() << "ghostscript has no " << device << " device";
    command_output("pdftoppm -v 2>&1", &status);
    if (status != 0)
      GTEST_SKIP() << "needs poppler-utils (pdftoppm, pdfinfo)";
    write_file(path("page.ps"), kTestPage);
  }

  std::string gs(const std::string& args) {
    int status = 0;
    std::string said = command_output(
        "cd " + dir_.string() +
            " && gs -q -dSAFER -dBATCH -dNOPAUSE -sPAPERSIZE=letter " + args +
            " 2>&1",
        &status);
    EXPECT_EQ(status, 0) << said;
    return said;
  }

  // CUPS's sample PPD `ppd`, made with ppdc, and the page through CUPS's
  // ghostscript raster filter and rastertoepson at `resolution`.
  std::optional<std::string> cups_stream(const std::string& ppd,
                                         const std::string& resolution,
                                         const std::string& out) {
    const std::string filters = "/usr/lib/cups/filter/";
    int status = 0;
    command_output("command -v ppdc && test -x " + filters +
                       "gstoraster && test -x " + filters + "rastertoepson",
                   &status);
    if (status != 0)
      return std::nullopt;
    if (!fs::exists(path("ppd/" + ppd + ".ppd"))) {
      command_output("cd " + dir_.string() +
                         " && ppdc -d ppd /usr/share/cups/drv/sample.drv "
                         ">/dev/null 2>&1",
                     &status);
      if (status != 0)
        return std::nullopt;
    }
    if (!fs::exists(path("page.pdf")))
      gs("-sDEVICE=pdfwrite -sOutputFile=page.pdf page.ps");
    const std::string options = "Resolution=" + resolution;
    command_output("cd " + dir_.string() + " && export PPD=ppd/" + ppd +
                       ".ppd && " + filters + "gstoraster 1 zep page 1 " +
                       options + " page.pdf 2>/dev/null | " + filters +
                       "rastertoepson 1 zep page 1 " + options + " >" + out +
                       " 2>/dev/null",
                   &status);
    EXPECT_EQ(status, 0);
    return out;
  }

  // The stream drawn, its first page read back at the stream's
  // resolution, against ghostscript's rendering of the page.
  void expect_the_page(const StreamCase& c, const std::string& stream) {
    int status = 0;
    const std::string name = c.name;
    const std::string printer =
        *c.printer ? std::string("--printer ") + c.printer + " " : "";
    const std::string said = command_output(
        "cd " + dir_.string() + " && " + ZEP_PREVIEW_BINARY + " " + printer +
            "-o " + name + ".pdf " + stream + " 2>&1",
        &status);
    ASSERT_EQ(status, 0) << said;
    EXPECT_EQ(said, "zep-preview: 1 page to " + name + ".pdf\n");
    const std::string dpi =
        "-rx " + std::to_string(c.x_dpi) + " -ry " + std::to_string(c.y_dpi);
    command_output("cd " + dir_.string() + " && pdftoppm -gray -singlefile " +
                       dpi + " " + name + ".pdf " + name,
                   &status);
    ASSERT_EQ(status, 0);
    const std::string resolution =
        std::to_string(c.x_dpi) + "x" + std::to_string(c.y_dpi);
    const std::string reference = "page-" + resolution + ".pgm";
    if (!fs::exists(path(reference)))
      gs("-sDEVICE=pgmraw -r" + resolution + " -sOutputFile=" + reference +
         " page.ps");
    std::optional<GrayPicture> given = read_pgm(path(reference));
    std::optional<GrayPicture> drawn = read_pgm(path(name + ".pgm"));
    ASSERT_TRUE(given && drawn);
    const CellAgreement a = agreement(*given, *drawn, c.x_dpi, c.y_dpi);
    EXPECT_GE(a.f1, 0.8) << a.reference_cells << " cells of ink given, "
                         << a.drawn_cells << " drawn";
    std::printf("%-24s F1 %.3f (%d cells of ink given, %d drawn)\n", c.name,
                a.f1, a.reference_cells, a.drawn_cells);
  }
};

// ghostscript's 24-pin devices tell the printer by their 360-dpi images
// and line spacing in 1/360 inch (ESC +, and FS 3 as NEC's printers take
// it), its 9-pin ones by none of that.
TEST_F(Preview24PinTest, GhostscriptStreamsDrawAsTheirPage) {
  const StreamCase cases[] = {
      {"lq850", "lq850", "", 360, 360, ""},
      {"necp6_180", "necp6", "-r180", 180, 180, ""},
      {"necp6_360", "necp6", "-r360", 360, 360, ""},
      {"epson", "epson", "", 240, 72, ""},
      {"eps9mid", "eps9mid", "", 240, 216, ""},
      {"eps9high", "eps9high", "", 240, 216, ""},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stream = std::string(c.name) + ".prn";
    gs(std::string("-sDEVICE=") + c.device + " " + c.option +
       " -sOutputFile=" + stream + " page.ps");
    expect_the_page(c, stream);
  }
}

// CUPS's epson24 at 180 and 360 dpi sends 24- and 48-dot images; at 60
// and 120x60 only 8-dot ones and ESC 3, which the FX-850 has too, so the
// printer is named: the same stream on the FX-850 is the page squashed to
// 5/6 of its height.
TEST_F(Preview24PinTest, CupsStreamsDrawAsTheirPage) {
  const StreamCase cases[] = {
      {"epson24_60", "epson24", "60dpi", 60, 60, "lq"},
      {"epson24_120x60", "epson24", "120x60dpi", 120, 60, "lq"},
      {"epson24_180", "epson24", "180dpi", 180, 180, ""},
      {"epson24_360x180", "epson24", "360x180dpi", 360, 180, ""},
      {"epson24_360", "epson24", "360dpi", 360, 360, ""},
      {"epson9_60x72", "epson9", "60x72dpi", 60, 72, ""},
      {"epson9_120x72", "epson9", "120x72dpi", 120, 72, ""},
      {"epson9_240x72", "epson9", "240x72dpi", 240, 72, ""},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::string> stream =
        cups_stream(c.device, c.option, std::string(c.name) + ".prn");
    if (!stream)
      GTEST_SKIP() << "needs cups-ppdc, CUPS's gstoraster and rastertoepson";
    expect_the_page(c, *stream);
  }
}

// A stream's first 24-pin command tells the printer for the whole stream:
// the same ghostscript stream drawn on the FX-850 is not the page.
TEST_F(Preview24PinTest, TheFx850DrawsA24PinStreamWrong) {
  gs("-sDEVICE=necp6 -r180 -sOutputFile=necp6.prn page.ps");
  gs("-sDEVICE=pgmraw -r180 -sOutputFile=given.pgm page.ps");
  int status = 0;
  for (const char* printer : {"fx850", "auto"}) {
    SCOPED_TRACE(printer);
    command_output("cd " + dir_.string() + " && " + ZEP_PREVIEW_BINARY +
                       " --printer " + printer +
                       " -o drawn.pdf necp6.prn 2>/dev/null && pdftoppm -gray "
                       "-singlefile -r 180 drawn.pdf drawn",
                   &status);
    ASSERT_EQ(status, 0);
    std::optional<GrayPicture> given = read_pgm(path("given.pgm"));
    std::optional<GrayPicture> drawn = read_pgm(path("drawn.pgm"));
    ASSERT_TRUE(given && drawn);
    const double f1 = agreement(*given, *drawn, 180, 180).f1;
    if (std::string(printer) == "fx850")
      EXPECT_LT(f1, 0.7);
    else
      EXPECT_GE(f1, 0.8);
  }
}

}  // namespace
}  // namespace zep::testing
