// zep's listings drawn by zep-preview, read back by an independent reader:
// poppler's pdfinfo and pdftotext for the PDF, cairo's PNG loader for the
// pictures.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <sstream>

#include "e2e/zep_fixture.h"

namespace zep::testing {
namespace {

// The text's non-blank lines, each with its runs of spaces made one.
std::vector<std::string> words_by_line(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word, joined;
    while (words >> word)
      joined += (joined.empty() ? "" : " ") + word;
    if (!joined.empty())
      lines.push_back(joined);
  }
  return lines;
}

// A PNG page: whether any pixel in a rectangle (in pixels) is dark.
class Picture {
 public:
  explicit Picture(const std::string& path)
      : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Picture() { cairo_surface_destroy(surface_); }
  bool loaded() const {
    return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
  }
  int width() const { return cairo_image_surface_get_width(surface_); }
  int height() const { return cairo_image_surface_get_height(surface_); }
  bool ink(int x0, int y0, int x1, int y1) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    for (int y = y0; y < y1 && y < height(); ++y)
      for (int x = x0; x < x1 && x < width(); ++x) {
        const unsigned char* pixel = data + y * stride + 4 * x;
        if (pixel[0] + pixel[1] + pixel[2] < 3 * 128)
          return true;
      }
    return false;
  }
  // Anything on the paper at all, however light: a dot narrower than a
  // pixel is gray.
  bool marked(int x0, int y0, int x1, int y1) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    for (int y = y0; y < y1 && y < height(); ++y)
      for (int x = x0; x < x1 && x < width(); ++x)
        if (data[y * stride + 4 * x] < 240)
          return true;
    return false;
  }
  std::string bytes() const {
    return std::string(
        reinterpret_cast<const char*>(cairo_image_surface_get_data(surface_)),
        static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)) *
            static_cast<std::size_t>(height()));
  }

 private:
  cairo_surface_t* surface_;
};

class PreviewTest : public ZepTest {
 protected:
  void SetUp() override {
    ZepTest::SetUp();
    int status = 0;
    command_output("pdfinfo -v 2>&1", &status);
    if (status != 0)
      GTEST_SKIP() << "needs poppler-utils (pdfinfo, pdftotext)";
    write_file(path("64.txt"), crlf_lines(64));
    // zep hands the sanitizers' settings on to zep-preview.
    if (const char* lsan = std::getenv("LSAN_OPTIONS"))
      env_["LSAN_OPTIONS"] = lsan;
  }
  // zep's listing, drawn into `out` through the pipe destination.
  RunResult preview(const std::vector<std::string>& args,
                    const std::string& out) {
    env_["ZEP_PRINTER"] = std::string("|") + ZEP_PREVIEW_BINARY + " -o " + out;
    return zep(args);
  }
  // `stream` drawn by zep-preview to NAME.png, with `options` given; its
  // first page.
  std::unique_ptr<Picture> drawn(const std::string& stream,
                                 const std::string& name,
                                 const std::string& options = "") {
    write_file(path(name + ".prn"), stream);
    int status = 0;
    command_output("cd " + dir_.string() + " && " + ZEP_PREVIEW_BINARY + " " +
                       options + " -o " + name + ".png " + name +
                       ".prn 2>/dev/null",
                   &status);
    EXPECT_EQ(status, 0);
    return std::make_unique<Picture>(path(name + "-1.png"));
  }
  // zep-preview drawing `in` to `out` in `megabytes` of address space:
  // what it said, then its status on a line of its own.
  std::string drawn_within(int megabytes, const std::string& out,
                           const std::string& in) {
    int status = 0;
    return command_output("cd " + dir_.string() + " && (ulimit -v " +
                              std::to_string(megabytes * 1024) + "; " +
                              ZEP_PREVIEW_BINARY + " -o " + out + " " + in +
                              " 2>&1; echo $?)",
                          &status);
  }
  int pages(const std::string& pdf) {
    int status = 0;
    std::string info = command_output("pdfinfo " + pdf, &status);
    std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
  }
};

struct PageCountCase {
  const char* name;
  std::vector<std::string> args;
  int pages;
};

TEST_F(PreviewTest, OnePdfPagePerFormFedThrough) {
  const PageCountCase cases[] = {
      // 62 lines a page under a header: 62, 62 and 6.
      {"130_lines_with_headers", {"130.txt", "-h"}, 3},
      // A full page, its form feed, then the closing one: a blank form.
      {"64_lines_plain", {"64.txt"}, 2},
      {"last_page_left_in", {"a.txt", "-l"}, 1},
      {"two_files", {"a.txt", "b.txt", "-n"}, 2},
  };
  for (const PageCountCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = preview(c.args, "out.pdf");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pages(path("out.pdf")), c.pages);
  }
}

TEST_F(PreviewTest, PdfTextReadsBackAsTheListing) {
  RunResult r = preview({"130.txt", "-h", "-n"}, "listing.pdf");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "zep-preview: 3 pages to listing.pdf\n");
  int status = 0;
  std::string text =
      command_output("pdftotext -layout " + path("listing.pdf") + " -", &status);
  ASSERT_EQ(status, 0);

  std::vector<std::string> expected;
  for (int page = 1, line = 1; line <= 130; ++page) {
    expected.push_back(page == 1 ? "130.txt 3/7/1990 9:05 page 1"
                                 : "130.txt page " + std::to_string(page));
    for (int row = 0; row < 62 && line <= 130; ++row, ++line)
      expected.push_back(std::to_string(line) + ": line " +
                         std::to_string(line));
  }
  EXPECT_EQ(words_by_line(text), expected);
}

TEST_F(PreviewTest, PngPagesKeepTheMarginAndInkEveryLine) {
  RunResult r = preview({"130.txt", "-h", "-n"}, "listing.png");
  ASSERT_EQ(r.status, 0) << r.err;
  Picture page(path("listing-1.png"));
  ASSERT_TRUE(page.loaded());
  EXPECT_EQ(page.width(), 1020);   // 8.5 in at 120 dots per inch
  EXPECT_EQ(page.height(), 1320);  // 11 in
  EXPECT_FALSE(fs::exists(path("listing-4.png")));
  EXPECT_TRUE(fs::exists(path("listing-3.png")));

  // Column 1 is 0.25 in from the edge; the margin adds 5 pica columns.
  const int margin = 90;
  EXPECT_FALSE(page.ink(0, 0, margin, page.height()));
  EXPECT_TRUE(page.ink(margin, 0, margin + 12, 20));
  // Lines are 20 pixels apart (1/6 in); the header's second line is blank.
  for (int line = 0; line < 64; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(page.ink(margin, line * 20, page.width(), line * 20 + 15),
              line != 1);
  }
}

TEST_F(PreviewTest, DraftAndNlqLookDifferent) {
  ASSERT_EQ(preview({"a.txt"}, "draft.png").status, 0);
  ASSERT_EQ(preview({"a.txt", "-q"}, "nlq.png").status, 0);
  Picture draft(path("draft-1.png")), nlq(path("nlq-1.png"));
  ASSERT_TRUE(draft.loaded() && nlq.loaded());
  EXPECT_NE(draft.bytes(), nlq.bytes());
}

// Bit images drawn where the FX-850's pins strike: a bar of 8 dots 1/72
// inch apart, then a gap, then a 24-pin bar three times as fine, at 120
// dots per inch on the picture (column 1 at 0.25 inch: x 30). The 24-pin
// image would tell a 24-pin printer: the FX-850 is named.
TEST_F(PreviewTest, BitImagesArePrintedAsDots) {
  std::string stream("\x1bK\x02\x00\xff\x00", 6);      // a bar at 0 in
  stream += std::string("\x1b*\x27\x0a\x00", 5) + std::string(30, '\0');
  stream += std::string("\x1b*\x27\x01\x00\xff\xff\xff", 8);  // 24 pins
  stream += "\n\f";
  std::unique_ptr<Picture> picture = drawn(stream, "dots", "--printer fx850");
  const Picture& page = *picture;
  ASSERT_TRUE(page.loaded());
  // The 8-pin bar: 8/72 inch tall (13 px) at x 30.
  EXPECT_TRUE(page.ink(30, 0, 32, 2));
  EXPECT_TRUE(page.ink(30, 11, 32, 13));
  EXPECT_FALSE(page.ink(30, 15, 32, 30));
  // Nothing between the bars: 60-dpi column 2 (x 32) to the 24-pin one,
  // at 2/60 + 10/180 inch (x 30 + 4 + 6.7).
  EXPECT_FALSE(page.marked(33, 0, 40, 30));
  // The 24-pin bar: 24/180 inch tall (16 px), its dots 0.2 mm wide.
  EXPECT_TRUE(page.marked(40, 0, 42, 2));
  EXPECT_TRUE(page.marked(40, 14, 42, 16));
  EXPECT_FALSE(page.marked(40, 18, 42, 30));
  EXPECT_FALSE(page.marked(43, 0, 60, 30));
}

// Super- and subscripts at half height, in the upper and the lower half of
// the line: a capital is 7/72 inch (12 px) tall, a line 1/6 inch (20 px).
TEST_F(PreviewTest, ScriptsTakeHalfTheLine) {
  std::unique_ptr<Picture> picture =
      drawn("\x1bS0HHH\n\x1bS1HHH\n\x1bTHHH\n\f", "scripts");
  const Picture& page = *picture;
  ASSERT_TRUE(page.loaded());
  const int left = 30, right = 60;  // three pica columns from column 1
  EXPECT_TRUE(page.ink(left, 0, right, 6));         // superscript: top half
  EXPECT_FALSE(page.marked(left, 8, right, 20));
  EXPECT_FALSE(page.marked(left, 20, right, 25));   // subscript: lower half
  EXPECT_TRUE(page.ink(left, 27, right, 32));
  EXPECT_TRUE(page.ink(left, 41, right, 44));       // full height again
  EXPECT_TRUE(page.ink(left, 49, right, 52));
}

struct UsageCase {
  const char* name;
  std::string args;
  int status;
  std::string err;  // the start of it
};

TEST_F(PreviewTest, CommandLine) {
  write_file(path("stream.prn"), "text\n\f");
  fs::create_symlink("/dev/full", path("full-1.png"));
  fs::create_symlink("/dev/full", path("full.pdf"));
  const UsageCase cases[] = {
      {"help", "--help", 0, ""},
      {"version", "--version", 0, ""},
      {"no_output_for_stdin", "< stream.prn", 1,
       "zep-preview: no output file for standard input: give -o OUT.pdf or "
       "-o OUT.png\n"},
      {"output_named_after_input", "stream.prn", 0,
       "zep-preview: 1 page to stream.pdf\n"},
      {"wrong_suffix", "-o out.txt stream.prn", 1,
       "zep-preview: out.txt: the output must end in .pdf or .png\n"},
      {"unwritable", "-o nosuch/out.pdf stream.prn", 1,
       "zep-preview: nosuch/out.pdf: No such file or directory\n"},
      {"missing_input", "-o out.pdf nosuch.prn", 1,
       "zep-preview: nosuch.prn: No such file or directory\n"},
      {"unknown_option", "-x", 1, "zep-preview: unknown option -x\n"},
      {"empty_stream", "-o out.pdf /dev/null", 1,
       "zep-preview: nothing to draw"},
      {"disk_full_png", "-o full.png stream.prn", 1,
       "zep-preview: full-1.png: No space left on device\n"},
      {"disk_full_pdf", "-o full.pdf stream.prn", 1,
       "zep-preview: full.pdf: No space left on device\n"},
      {"glued_output", "-oout.pdf stream.prn", 0,
       "zep-preview: 1 page to out.pdf\n"},
      {"printer_named", "--printer lq -o out.pdf stream.prn", 0,
       "zep-preview: 1 page to out.pdf\n"},
      {"printer_glued", "--printer=fx850 -o out.pdf stream.prn", 0,
       "zep-preview: 1 page to out.pdf\n"},
      {"unknown_printer", "--printer lx80 -o out.pdf stream.prn", 1,
       "zep-preview: unknown printer 'lx80': give fx850, lq or auto\n"},
      {"printer_missing", "-o out.pdf stream.prn --printer", 1,
       "zep-preview: option --printer needs fx850, lq or auto\n"},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.name);
    int status = 0;
    command_output("cd " + dir_.string() + " && " + ZEP_PREVIEW_BINARY + " " +
                       c.args + " 2>err.txt",
                   &status);
    EXPECT_EQ(status, c.status);
    EXPECT_TRUE(read_file(path("err.txt")).starts_with(c.err))
        << read_file(path("err.txt"));
  }
}

// The same version as zep's: they are built and shipped together.
TEST_F(PreviewTest, VersionIsZeps) {
  int status = 0;
  EXPECT_EQ(command_output(std::string(ZEP_PREVIEW_BINARY) + " --version",
                           &status),
            "zep-preview " ZEP_VERSION_TEXT "\n");
  EXPECT_EQ(command_output(std::string(ZEP_BINARY) + " --version", &status),
            "zep " ZEP_VERSION_TEXT "\n");
}

// A PDF given to draw says what zep-preview is for, from a file or a pipe,
// and draws nothing.
TEST_F(PreviewTest, APdfIsNoEscpStream) {
  write_file(path("doc.pdf"), "%PDF-1.4\n%%EOF\n");
  const std::string why =
      ": is a PDF, not an ESC/P stream; zep-preview draws what would be sent "
      "to the printer\n";
  for (const std::string& args :
       {std::string("doc.pdf"), std::string("-o out.png doc.pdf"),
        std::string("-o out.pdf - < doc.pdf")}) {
    SCOPED_TRACE(args);
    int status = 0;
    command_output("cd " + dir_.string() + " && " + ZEP_PREVIEW_BINARY + " " +
                       args + " 2>err.txt",
                   &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_file(path("err.txt")),
              "zep-preview: " +
                  std::string(args.ends_with("< doc.pdf") ? "standard input"
                                                          : "doc.pdf") +
                  why);
    EXPECT_FALSE(fs::exists(path("out.pdf")));
    EXPECT_FALSE(fs::exists(path("out-1.png")));
    EXPECT_EQ(read_file(path("doc.pdf")), "%PDF-1.4\n%%EOF\n");
  }
}

// An output that cannot be finished is not left behind: a file size limit
// is a message, not the signal; what stood under the name before is kept,
// and no partial file stays beside it. The limit is met as the document
// is finished, or part-way through its pages: the reason is the write's,
// not cairo's "error while writing to output stream".
TEST_F(PreviewTest, AnOutputIsWholeOrNotThere) {
  int status = 0;
  for (int lines : {8000, 400}) {
    SCOPED_TRACE(lines);
    std::string stream;
    for (int i = 0; i < lines; ++i)
      stream += "line " + std::to_string(i) + " with some text on it\n";
    write_file(path("big.prn"), stream);
    write_file(path("out.pdf"), "the last good one");
    std::string out = command_output(
        "cd " + dir_.string() + " && (ulimit -f 8; " + ZEP_PREVIEW_BINARY +
            " -o out.pdf big.prn 2>err.txt; echo $?)",
        &status);
    EXPECT_EQ(out, "1\n");
    EXPECT_EQ(read_file(path("err.txt")), "zep-preview: out.pdf: File too large\n");
    EXPECT_EQ(read_file(path("out.pdf")), "the last good one");
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir_))
      files += entry.path().filename().string().starts_with("out.pdf");
    EXPECT_EQ(files, 1u);
  }
  // Whole, it takes the name.
  command_output("cd " + dir_.string() + " && " + ZEP_PREVIEW_BINARY +
                     " -o out.pdf big.prn 2>/dev/null",
                 &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(pages(path("out.pdf")), 7);
}

// A page of 240-dpi graphics 8 inches wide and 10 high, every pin fired
// in turn: in the PDF one 1-bit image mask, not a path for each of its
// 1.4 million dots, and read back at 72 dpi it is ink where the dots are
// and paper below them.
TEST_F(PreviewTest, AGraphicsPageIsOneImageMask) {
  int status = 0;
  command_output("pdfimages -v 2>&1", &status);
  if (status != 0)
    GTEST_SKIP() << "needs pdfimages (poppler-utils)";
  std::string stream = std::string("\x1b" "3\x18", 3);  // 24/216: 8 pins
  for (int band = 0; band < 90; ++band) {
    stream += std::string("\x1b*\x03\x80\x07", 5);  // 1920 columns
    for (int column = 0; column < 1920; ++column)
      stream.push_back(static_cast<char>(0x80 >> (column % 8)));
    stream += "\r\n";
  }
  stream += "\f";
  write_file(path("graphics.prn"), stream);
  command_output("cd " + dir_.string() + " && " + ZEP_PREVIEW_BINARY +
                     " -o graphics.pdf graphics.prn 2>&1",
                 &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(pages(path("graphics.pdf")), 1);
  const std::string images =
      command_output("pdfimages -list " + path("graphics.pdf"), &status);
  std::vector<std::string> rows = words_by_line(images);
  ASSERT_EQ(rows.size(), 3u) << images;  // a heading, a rule, one image
  EXPECT_EQ(rows[2].rfind("1 0 stencil", 0), 0u) << images;
  EXPECT_LT(fs::file_size(path("graphics.pdf")), 100000u);
  command_output("pdftoppm -r 72 -png " + path("graphics.pdf") + " " +
                     path("graphics-read"),
                 &status);
  ASSERT_EQ(status, 0);
  const Picture page(path("graphics-read-1.png"));
  ASSERT_TRUE(page.loaded());
  EXPECT_TRUE(page.ink(18, 0, 20, 2));       // the line's start, 1/4 in
  EXPECT_TRUE(page.ink(590, 700, 594, 710)); // its end, the tenth inch
  EXPECT_FALSE(page.marked(0, 0, 16, 720));  // the margin
  EXPECT_FALSE(page.marked(0, 722, 612, 792));
}

// A mask is as coarse down the page as its dots allow: 8-pin graphics fed
// 24/216 inch a pass fall on rows 1/72 inch apart, and a feed of 1/216
// inch between the passes brings back rows of 1/216. Read back at 216 dpi,
// the second pass begins where its pins struck either way.
TEST_F(PreviewTest, AMaskTakesTheRowsItsDotsFallOn) {
  int status = 0;
  command_output("pdfimages -v 2>&1", &status);
  if (status != 0)
    GTEST_SKIP() << "needs pdfimages (poppler-utils)";
  struct Case {
    const char* name;
    std::string between;  // the passes
    const char* rows_per_inch;
    int second_top;  // pixel row
  };
  const Case cases[] = {{"even", "", "72", 24},
                        {"odd", std::string("\x1bJ\x01", 3), "216", 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pass =
        std::string("\x1b*\x00\x10\x00", 5) + std::string(16, '\xff') + "\r\n";
    write_file(path(std::string(c.name) + ".prn"), std::string("\x1b"
                                                               "3\x18",
                                                               3) +
                                                       pass + c.between + pass +
                                                       "\f");
    command_output("cd " + dir_.string() + " && " + ZEP_PREVIEW_BINARY +
                       " -o " + c.name + ".pdf " + c.name + ".prn 2>&1",
                   &status);
    ASSERT_EQ(status, 0);
    const std::string pdf = path(std::string(c.name) + ".pdf");
    std::vector<std::string> rows =
        words_by_line(command_output("pdfimages -list " + pdf, &status));
    ASSERT_EQ(rows.size(), 3u);
    std::istringstream fields(rows[2]);
    std::vector<std::string> words(std::istream_iterator<std::string>(fields),
                                   {});
    ASSERT_GT(words.size(), 13u);
    EXPECT_EQ(words[13], c.rows_per_inch) << rows[2];  // y-ppi
    command_output("pdftoppm -r 216 -png " + pdf + " " + path(c.name), &status);
    ASSERT_EQ(status, 0);
    const Picture page(path(std::string(c.name) + "-1.png"));
    ASSERT_TRUE(page.loaded());
    // Column 1 at 1/4 inch: x 54; eight dots 1/72 inch apart: 24 rows.
    EXPECT_TRUE(page.ink(55, 0, 57, 1));
    EXPECT_TRUE(page.ink(55, 23, 57, 24));
    EXPECT_FALSE(page.marked(55, 24, 57, c.second_top));
    EXPECT_TRUE(page.ink(55, c.second_top, 57, c.second_top + 1));
    EXPECT_TRUE(page.ink(55, c.second_top + 23, 57, c.second_top + 24));
    EXPECT_FALSE(page.marked(55, c.second_top + 24, 57, c.second_top + 40));
  }
}

#ifndef ZEP_SANITIZED  // the sanitizers reserve more address space
// Short of memory, at any point of the run, zep-preview says so and exits
// 1 with no output left, or draws the page whole: never a blank page, a
// crash or a part of a file. The limits step through where each stream's
// run starts to fit.
TEST_F(PreviewTest, ShortOfMemoryItSaysSo) {
  std::string image = std::string("\x1bK\xe0\x01", 4);
  for (int i = 0; i < 480; ++i)
    image.push_back(static_cast<char>(i & 0xFF));
  std::string dots;
  for (int i = 0; i < 2000; ++i)
    dots += image + "\r";
  // 24-pin graphics 8 inches wide down a whole form, a band a line: on
  // the FX-850 a line is 1/216 inch, on the 24-pin printer 1/180.
  auto fine = [](int bands) {
    std::string stream = std::string("\x1b" "3\x01", 3);
    for (int band = 0; band < bands; ++band)
      stream += std::string("\x1b*\x47\x40\x06", 5) +
                std::string(9600, '\xff') + "\r\n";
    return stream;
  };
  const struct {
    const char* name;
    std::string stream;
    const char* options;
  } streams[] = {{"dots", dots, ""},
                 {"fine", fine(2000), "--printer fx850 "},
                 {"fine_24_pin", fine(1960), ""}};
  for (const auto& [name, stream, options] : streams) {
    write_file(path("short.prn"), stream + "\f");
    for (const char* out : {"short.pdf", "short.png"}) {
      for (int megabytes = 14; megabytes <= 40; megabytes += 2) {
        SCOPED_TRACE(std::string(name) + " to " + out + " in " +
                     std::to_string(megabytes) + " MB");
        fs::remove(path("short.pdf"));
        fs::remove(path("short-1.png"));
        const std::string said =
            drawn_within(megabytes, out, std::string(options) + "short.prn");
        if (said.find("error while loading shared libraries") !=
            std::string::npos)
          continue;  // too little to start at all
        const bool pdf = std::string(out) == "short.pdf";
        const std::string drawn = pdf ? path("short.pdf") : path("short-1.png");
        if (said.ends_with("\n0\n")) {
          EXPECT_EQ(said.rfind("zep-preview: 1 page to ", 0), 0u) << said;
          if (pdf)
            EXPECT_EQ(pages(drawn), 1);
          else
            EXPECT_TRUE(Picture(drawn).loaded());
        } else {
          EXPECT_TRUE(said.ends_with("\n1\n")) << said;
          EXPECT_NE(said.find("out of memory"), std::string::npos) << said;
          EXPECT_FALSE(fs::exists(drawn));
        }
      }
    }
  }
}

// Overprinting adds no mark where the same one stands: text struck five
// million times in one place, bit images fired over one line, a million
// lines at no spacing, each drawn in little memory.
TEST_F(PreviewTest, OverprintingCostsNoMemory) {
  std::string image = std::string("\x1bK\xe0\x01", 4);
  for (int i = 0; i < 480; ++i)
    image.push_back(static_cast<char>(i & 0xFF));
  std::string dots;
  for (int i = 0; i < 20000; ++i)
    dots += image + "\r";
  std::string text;
  for (int i = 0; i < 5000000; ++i)
    text += "A\r";
  std::string spacing = "\x1b" "3" + std::string(1, '\0');
  for (int i = 0; i < 1000000; ++i)
    spacing += "x\n";
  std::string backspaced;
  for (int i = 0; i < 5000000; ++i)
    backspaced += "A\b";
  const std::pair<const char*, std::string> streams[] = {
      {"text", text},
      {"dots", dots},
      {"spacing", spacing},
      {"backspaced", backspaced}};
  for (const auto& [name, stream] : streams) {
    SCOPED_TRACE(name);
    write_file(path("over.prn"), stream + "\f");
    EXPECT_EQ(drawn_within(256, "over.pdf", "over.prn"),
              "zep-preview: 1 page to over.pdf\n0\n");
    EXPECT_EQ(pages(path("over.pdf")), 1);
  }
}
#endif

#ifndef ZEP_SANITIZED  // the sanitizers reserve more address space
// A form made to hold more different characters than a page prints (94
// of them in 80 columns on 420 lines 1/216 inch apart) is refused with
// its reason, in little memory, and nothing is drawn.
TEST_F(PreviewTest, AFormOfTooManyCharactersIsRefused) {
  std::string stream;
  for (int line = 0; line < 420; ++line) {
    for (char c = '!'; c <= '~'; ++c)
      stream += std::string("\x1b$\0\0", 4) + std::string(80, c) + "\r";
    stream += std::string("\x1bJ\x01", 3);
  }
  write_file(path("many.prn"), stream + "\f");
  EXPECT_EQ(drawn_within(256, "many.pdf", "many.prn"),
            "zep-preview: many.prn: more than 400000 different characters on "
            "one form, more than a page can hold\n1\n");
  EXPECT_FALSE(fs::exists(path("many.pdf")));
}
#endif

TEST_F(PreviewTest, NeverDrawsOverItsInput) {
  const std::string stream = "text\n\f";
  write_file(path("same.pdf"), stream);
  write_file(path("page-1.png"), stream);
  const struct {
    const char* args;
    const char* victim;
  } cases[] = {
      {"same.pdf", "same.pdf"},           // FILE's name made .pdf is FILE
      {"-o same.pdf same.pdf", "same.pdf"},
      {"-o same.pdf < same.pdf", "same.pdf"},  // standard input
      {"-o page.png page-1.png", "page-1.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    int status = 0;
    command_output("cd " + dir_.string() + " && " + ZEP_PREVIEW_BINARY + " " +
                       c.args + " 2>err.txt",
                   &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_file(path("err.txt")),
              std::string("zep-preview: ") + c.victim +
                  ": is also the input; give another -o\n");
    EXPECT_EQ(read_file(path(c.victim)), stream);
  }
}

}  // namespace
}  // namespace zep::testing
