// zep-printer-app against hostile job attributes and raster headers: the
// server stays up and answers, a job that cannot be honoured is refused,
// and what a job does print is at most one form.

#include <cstdlib>
#include <vector>

#include "e2e/printer_app_fixture.h"

namespace zep::testing {
namespace {

class HostileJobTest : public PrinterAppTest {};

// A Letter media-col with these members added, as ipptool lines.
std::string media_col(const std::string& members) {
  return "  ATTR collection media-col {\n"
         "    MEMBER collection media-size {\n"
         "      MEMBER integer x-dimension 21590\n"
         "      MEMBER integer y-dimension 27940\n"
         "    }\n" +
         members + "  }\n";
}

const std::string kNoWidth =
    "    MEMBER integer media-left-margin 100000\n"
    "    MEMBER integer media-right-margin 100000\n";

// The paper a bit-image job feeds, in 1/216 in, its form feeds and bit
// images.
struct Fed {
  long feed = 0;
  int form_feeds = 0;
  int images = 0;
  bool understood = true;
};

Fed paper_fed(const std::string& bytes) {
  Fed fed;
  const auto at = [&](std::size_t i) {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
  };
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char c = at(i);
    if (c == '\f' || c == '\r') {
      fed.form_feeds += c == '\f';
      ++i;
    } else if (c == 0x1b && at(i + 1) == '@') {
      i += 2;
    } else if (c == 0x1b && (at(i + 1) == 'C' || at(i + 1) == 'U')) {
      i += 3;
    } else if (c == 0x1b && at(i + 1) == 'J') {
      fed.feed += at(i + 2);
      i += 3;
    } else if (c == 0x1b && at(i + 1) == '$') {
      i += 4;
    } else if (c == 0x1b && at(i + 1) == '*') {
      ++fed.images;
      i += 5 + at(i + 3) + 256 * at(i + 4);
    } else {
      fed.understood = false;
      break;
    }
  }
  return fed;
}

// Get-Printer-Attributes answers.
void expect_answering(const PrinterApp& app) {
  int status = 0;
  const std::string said = app.ipptool(
      "{\n  NAME \"Still there\"\n" + operation("Get-Printer-Attributes") +
          "  STATUS successful-ok\n  EXPECT printer-state\n}\n",
      "", &status);
  EXPECT_EQ(status, 0) << said;
  EXPECT_TRUE(app.alive()) << app.log();
}

// Margins that leave no paper to print on are refused before a job is
// made, whichever the document and the operation: nothing is printed and
// the server goes on answering.
TEST_F(HostileJobTest, MarginsThatLeaveNoPaperAreRefused) {
  write_png(app_->path("half.png"));
  write_jpeg(app_->path("half.jpg"));
  struct Case {
    const char* name;
    const char* file;
    const char* format;
    const char* operation;
    std::string members;
  };
  const Case cases[] = {
      {"png_print_job", "half.png", "image/png", "Print-Job", kNoWidth},
      {"jpeg_print_job", "half.jpg", "image/jpeg", "Print-Job", kNoWidth},
      {"jpeg_validate_job", "half.jpg", "image/jpeg", "Validate-Job", kNoWidth},
      {"png_no_length", "half.png", "image/png", "Print-Job",
       "    MEMBER integer media-top-margin 14000\n"
       "    MEMBER integer media-bottom-margin 14000\n"},
      {"png_negative_margin", "half.png", "image/png", "Print-Job",
       "    MEMBER integer media-left-margin -1\n"},
      {"png_int_max_margins", "half.png", "image/png", "Print-Job",
       "    MEMBER integer media-left-margin 2147483647\n"
       "    MEMBER integer media-right-margin 2147483647\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string test = std::string("{\n  NAME \"") + c.name + "\"\n" +
                       operation(c.operation) + "  ATTR name job-name \"" +
                       c.name + "\"\n  ATTR mimeMediaType document-format " +
                       c.format + "\n  GROUP job-attributes-tag\n" +
                       media_col(c.members);
    if (std::string(c.operation) == "Print-Job")
      test += std::string("  FILE \"") + app_->path(c.file).string() + "\"\n";
    test +=
        "  STATUS client-error-attributes-or-values-not-supported\n"
        "  EXPECT media-col IN-GROUP unsupported-attributes-tag\n}\n";
    int status = 0;
    const std::string said = app_->ipptool(test, "", &status);
    EXPECT_EQ(status, 0) << said;
    expect_answering(*app_);
    ASSERT_TRUE(app_->alive()) << app_->log();
  }
  int status = 0;
  const std::string said = app_->ipptool(
      "{\n  NAME \"No job made\"\n" + operation("Get-Jobs") +
          "  ATTR keyword which-jobs all\n  STATUS successful-ok\n"
          "  EXPECT !job-id\n}\n",
      "", &status);
  EXPECT_EQ(status, 0) << said;
  EXPECT_TRUE(fs::is_empty(app_->out()));
}

// Job attributes sent with the document (Send-Document copies them into
// the job unchecked) reach the printer's own checks: what the printer
// cannot honour is taken to its form and resolution, said in the job's
// log and message, and the page prints as the nearest job it can print.
TEST_F(HostileJobTest, AttributesSentWithTheDocumentAreTakenToTheForm) {
  write_png(app_->path("half.png"));
  write_jpeg(app_->path("half.jpg"));
  const std::string png =
      print("plain_png", "image/png", app_->path("half.png"), "");
  const std::string jpeg =
      print("plain_jpeg", "image/jpeg", app_->path("half.jpg"), "");
  // The largest form the printer takes: its custom range's end.
  const std::string largest =
      print("largest_png", "image/png", app_->path("half.png"),
            "  ATTR collection media-col {\n"
            "    MEMBER collection media-size {\n"
            "      MEMBER integer x-dimension 25400\n"
            "      MEMBER integer y-dimension 55880\n"
            "    }\n  }\n");
  ASSERT_FALSE(png.empty());
  ASSERT_NE(png, largest);
  struct Case {
    const char* name;
    const char* file;
    const char* format;
    std::string attributes;
    const std::string& printed_as;
    const char* logged;
  };
  const Case cases[] = {
      {"png_margins", "half.png", "image/png", media_col(kNoWidth), png,
       "media-left-margin 100000 and media-right-margin 100000 leave less"},
      {"jpeg_margins", "half.jpg", "image/jpeg", media_col(kNoWidth), jpeg,
       "media-left-margin 100000 and media-right-margin 100000 leave less"},
      {"negative_margins", "half.png", "image/png",
       media_col("    MEMBER integer media-left-margin -100\n"
                 "    MEMBER integer media-right-margin -100\n"
                 "    MEMBER integer media-top-margin -100\n"
                 "    MEMBER integer media-bottom-margin -100\n"),
       png, "media-top-margin -100 and media-bottom-margin -100 leave less"},
      {"huge_size", "half.png", "image/png",
       "  ATTR collection media-col {\n"
       "    MEMBER collection media-size {\n"
       "      MEMBER integer x-dimension 100000\n"
       "      MEMBER integer y-dimension 100000\n"
       "    }\n  }\n",
       largest, "media-size y-dimension 100000 (39.37 in) is beyond"},
      {"unknown_size_name", "half.png", "image/png",
       "  ATTR collection media-col {\n"
       "    MEMBER keyword media-size-name \"foo\"\n  }\n",
       png, nullptr},
      {"resolution_not_offered", "half.png", "image/png",
       "  ATTR resolution printer-resolution 1x1dpi\n", png,
       "printer-resolution 1x1 dpi is not one the printer offers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string test =
        std::string("{\n  NAME \"Create-Job\"\n") + operation("Create-Job") +
        "  ATTR name job-name \"" + c.name +
        "\"\n  STATUS successful-ok\n  EXPECT job-id\n}\n"
        "{\n  NAME \"Send-Document\"\n" +
        operation("Send-Document") +
        "  ATTR integer job-id $job-id\n"
        "  ATTR mimeMediaType document-format " +
        c.format + "\n  ATTR boolean last-document true\n" +
        "  GROUP job-attributes-tag\n" + c.attributes + "  FILE \"" +
        app_->path(c.file).string() +
        "\"\n  STATUS successful-ok\n}\n"
        "{\n  NAME \"Until completed\"\n" +
        operation("Get-Job-Attributes") +
        "  ATTR integer job-id $job-id\n  STATUS successful-ok\n"
        "  DELAY \"0.05,0.1\"\n"
        "  EXPECT job-state WITH-VALUE 9 REPEAT-NO-MATCH REPEAT-LIMIT 3000\n"
        "}\n";
    // What was changed is the job's to tell its client too.
    if (c.logged)
      test += "{\n  NAME \"Said to the client\"\n" +
              operation("Get-Job-Attributes") +
              "  ATTR integer job-id $job-id\n  STATUS successful-ok\n"
              "  EXPECT job-state-reasons WITH-VALUE warnings-detected\n"
              "  EXPECT job-state-message WITH-VALUE \"/^Substituted: /\"\n"
              "}\n";
    int status = 0;
    const std::string said = app_->ipptool(test, "", &status);
    EXPECT_EQ(status, 0) << said;
    ASSERT_TRUE(app_->alive()) << app_->log();
    EXPECT_EQ(take_output(app_->out()), c.printed_as);
    if (c.logged) {
      EXPECT_NE(app_->log().find(c.logged), std::string::npos) << app_->log();
    }
  }
}

// A one-page Letter sgray_8 PWG raster at 72 dpi, its header then changed
// by `change`, with as many rows as the header says of cupsBytesPerLine
// bytes, each of `gray(y)`.
void write_raster(const fs::path& file,
                  const std::function<void(cups_page_header2_t&)>& change,
                  const std::function<unsigned char(unsigned)>& gray) {
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
  cups_page_header2_t header;
  cupsRasterInitPWGHeader(&header, pwgMediaForPWG("na_letter_8.5x11in"),
                          "sgray_8", 72, 72, "one-sided", "normal");
  change(header);
  EXPECT_TRUE(cupsRasterWriteHeader2(raster, &header));
  std::vector<unsigned char> row(header.cupsBytesPerLine);
  for (unsigned y = 0; y < header.cupsHeight; ++y) {
    std::fill(row.begin(), row.end(), gray(y));
    cupsRasterWritePixels(raster, row.data(), header.cupsBytesPerLine);
  }
  cupsRasterClose(raster);
  close(fd);
}

// A Letter page of 612 by 792 pixels that calls itself 1 dpi is 792 in
// long: one form of it is printed, the rest dropped and said so.
TEST_F(HostileJobTest, ARasterPagePrintsAtMostItsForm) {
  const fs::path file = app_->path("long.pwg");
  // Black stripes every other row: ink all the way down.
  write_raster(
      file,
      [](cups_page_header2_t& header) {
        header.HWResolution[0] = header.HWResolution[1] = 1;
      },
      [](unsigned y) { return y % 2 ? 255 : 0; });
  const std::string printed =
      print("long", "image/pwg-raster", file, "  ATTR enum print-quality 4\n");
  const Fed fed = paper_fed(printed);
  EXPECT_TRUE(fed.understood);
  EXPECT_EQ(fed.form_feeds, 1);
  EXPECT_GT(fed.feed, 10 * 216);
  EXPECT_LE(fed.feed, 11 * 216);
  EXPECT_NE(app_->log().find("the 781 rows below the form are not printed"),
            std::string::npos)
      << app_->log();
  expect_answering(*app_);
}

// A header whose rows are wider than the bytes sent for them (PAPPL's own
// check of cupsBytesPerLine wraps at 2^32 bits) aborts the job: no row of
// it is read.
TEST_F(HostileJobTest, ARasterThatLiesAboutItsRowsIsRefused) {
  const fs::path file = app_->path("wrapped.pwg");
  write_raster(
      file,
      [](cups_page_header2_t& header) {
        header.cupsWidth = 0x20000001;
        header.cupsBytesPerLine = 1;
        header.cupsHeight = 2;
      },
      [](unsigned) { return 0; });
  int status = 0;
  const std::string said = app_->ipptool(
      print_job_test("wrapped", "image/pwg-raster", file, "", false) +
          "{\n  NAME \"Until aborted\"\n" + operation("Get-Job-Attributes") +
          "  ATTR integer job-id $job-id\n  STATUS successful-ok\n"
          "  DELAY \"0.05,0.1\"\n"
          "  EXPECT job-state WITH-VALUE 8 REPEAT-NO-MATCH REPEAT-LIMIT 3000\n"
          "  EXPECT job-state-reasons WITH-VALUE document-unprintable-error\n"
          "}\n",
      "", &status);
  EXPECT_EQ(status, 0) << said;
  ASSERT_TRUE(app_->alive()) << app_->log();
  const Fed fed = paper_fed(take_output(app_->out()));
  EXPECT_EQ(fed.images, 0);
  EXPECT_EQ(fed.feed, 0);
  EXPECT_NE(app_->log().find("rows of 536870913 pixels come in 1 bytes"),
            std::string::npos)
      << app_->log();
  expect_answering(*app_);
}

// The most memory a server has held, in kB: VmHWM of the process whose
// command line names `state`.
long peak_kilobytes(const fs::path& state) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string command = read_file((entry.path() / "cmdline").string());
    if (command.find("state-file=" + state.string()) == std::string::npos)
      continue;
    const std::string status = read_file((entry.path() / "status").string());
    const std::size_t at = status.find("VmHWM:");
    if (at != std::string::npos)
      return std::stol(status.substr(at + 6));
  }
  return -1;
}

// A JPEG whose header declares more pixels than a page could want (a
// small file; progressive, its decoder would keep them all: 800 MB here)
// is refused as too large before it is decoded, and the server goes on.
// A progressive grey JPEG of 8 by 8 pixels whose frame header says
// `side` by `side`.
std::string progressive_jpeg_declaring(unsigned side) {
  unsigned char* data = nullptr;
  unsigned long size = 0;
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &data, &size);
  info.image_width = 8;
  info.image_height = 8;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(8, 0);
  for (int y = 0; y < 8; ++y) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<char*>(data), size);
  std::free(data);
  // The frame header: FF C2, length, precision, height, width.
  const std::size_t frame = bytes.find("\xff\xc2");
  if (frame == std::string::npos)
    return "";
  for (std::size_t at : {frame + 5, frame + 7}) {
    bytes[at] = static_cast<char>(side >> 8);
    bytes[at + 1] = static_cast<char>(side & 0xff);
  }
  return bytes;
}

TEST_F(HostileJobTest, AJpegDeclaringTooManyPixelsIsRefused) {
  const std::string bytes = progressive_jpeg_declaring(20000);
  ASSERT_FALSE(bytes.empty());
  const fs::path file = app_->path("huge.jpg");
  write_file(file.string(), bytes);
  int status = 0;
  const std::string said = app_->ipptool(
      print_job_test("huge", "image/jpeg", file, "", false) +
          "{\n  NAME \"Until aborted\"\n" + operation("Get-Job-Attributes") +
          "  ATTR integer job-id $job-id\n  STATUS successful-ok\n"
          "  DELAY \"0.05,0.1\"\n"
          "  EXPECT job-state WITH-VALUE 8 REPEAT-NO-MATCH REPEAT-LIMIT 3000\n"
          "}\n",
      "", &status);
  EXPECT_EQ(status, 0) << said;
  EXPECT_NE(app_->log().find("Cannot read the picture: damaged, or too large"),
            std::string::npos)
      << app_->log();
  for (const auto& entry : fs::directory_iterator(app_->out()))
    EXPECT_EQ(entry.file_size(), 0u) << entry.path();
  const long peak =
      peak_kilobytes(app_->path("").parent_path().parent_path() / "state");
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 200 * 1024) << "kB at the peak";
  expect_answering(*app_);
}

// The listing's settings of the wrong syntax, out of range or of many
// values are reported as ignored (in the unsupported group, with
// successful-ok-ignored-or-substituted-attributes), and the job prints
// with the printer's defaults; Validate-Job, which asks for fidelity,
// refuses them.
TEST_F(HostileJobTest, ListingSettingsThatAreNoChoiceAreReportedIgnored) {
  write_file(app_->path("a.txt").string(), "alpha\r\nbeta\r\n");
  const std::string plain =
      print("settings", "text/plain", app_->path("a.txt"), "");
  ASSERT_FALSE(plain.empty());
  std::string thousand = "10";
  for (int i = 1; i < 1000; ++i)
    thousand += ",10";
  const struct {
    const char* name;
    const char* attribute;
    std::string line;
  } cases[] = {
      {"string_for_boolean", "zep-page-headers",
       "ATTR keyword zep-page-headers yes"},
      {"integer_for_boolean", "zep-line-numbers",
       "ATTR integer zep-line-numbers 1"},
      {"two_booleans", "zep-leave-last-page",
       "ATTR boolean zep-leave-last-page true,false"},
      {"keyword_not_supported", "zep-overflow", "ATTR keyword zep-overflow spill"},
      {"octets_for_keyword", "zep-overflow",
       "ATTR octetString zep-overflow wrap"},
      {"collection", "zep-overflow",
       "ATTR collection zep-overflow { MEMBER keyword a b }"},
      {"pitch_not_supported", "zep-pitch", "ATTR integer zep-pitch 13"},
      {"pitch_int_min", "zep-pitch", "ATTR integer zep-pitch -2147483648"},
      {"pitch_range", "zep-pitch", "ATTR rangeOfInteger zep-pitch 10-12"},
      {"pitch_name", "zep-pitch", "ATTR name zep-pitch 12"},
      {"pitch_1000_values", "zep-pitch", "ATTR integer zep-pitch " + thousand},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string members = std::string("  GROUP job-attributes-tag\n  ") +
                                c.line + "\n";
    int status = 0;
    std::string said = app_->ipptool(
        "{\n  NAME \"Print-Job\"\n" + operation("Print-Job") +
            "  ATTR name job-name settings\n"
            "  ATTR mimeMediaType document-format text/plain\n" +
            members + "  FILE \"" + app_->path("a.txt").string() +
            "\"\n  STATUS successful-ok-ignored-or-substituted-attributes\n"
            "  EXPECT " +
            c.attribute +
            " IN-GROUP unsupported-attributes-tag\n  EXPECT job-id\n}\n",
        "", &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(take_output(app_->out()), plain);
    said = app_->ipptool(
        "{\n  NAME \"Validate-Job\"\n" + operation("Validate-Job") +
            "  ATTR mimeMediaType document-format text/plain\n" + members +
            "  STATUS client-error-attributes-or-values-not-supported\n"
            "  EXPECT " +
            c.attribute + " IN-GROUP unsupported-attributes-tag\n}\n",
        "", &status);
    EXPECT_EQ(status, 0) << said;
  }
  expect_answering(*app_);
}

// A Get-Printer-Attributes naming a group of attributes 20,000 times
// (each "all" added the hundreds of names it stands for again) is
// answered as if it named it once; and so is a request of 20,000
// different names.
TEST_F(HostileJobTest, ManyRequestedAttributesAreAnsweredAsFew) {
  std::string all = "all", names = "printer-state";
  for (int i = 1; i < 20000; ++i) {
    all += ",all";
    names += ",x-name-" + std::to_string(i);
  }
  for (const std::string* requested : {&all, &names}) {
    int status = 0;
    const std::string said = app_->ipptool(
        "{\n  NAME \"Get-Printer-Attributes\"\n" +
            operation("Get-Printer-Attributes") +
            "  ATTR keyword requested-attributes " + *requested +
            "\n  STATUS successful-ok\n  EXPECT printer-state\n}\n",
        "", &status);
    EXPECT_EQ(status, 0) << said.substr(0, 2000);
  }
  expect_answering(*app_);
}

}  // namespace
}  // namespace zep::testing
