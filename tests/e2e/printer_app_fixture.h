// zep-printer-app end to end: a server of our own on a loopback port with
// its own directories, the jobs ipptool sends it, and what its printer
// gets, read back.
#ifndef ZEP_TESTS_E2E_PRINTER_APP_FIXTURE_H_
#define ZEP_TESTS_E2E_PRINTER_APP_FIXTURE_H_

#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/raster.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <atomic>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/cups_fixtures.h"
#include "e2e/expected_texts.h"
#include "e2e/zep_runner.h"

namespace zep::testing {

// A picture's gray (0 black, 255 white) at a place on the paper, inches.
using Paint = std::function<int(double x, double y)>;

// A server of our own: everything it writes under `root`, its printer
// `fx` on `device_uri`.
class PrinterApp {
 public:
  // `extra` words follow the server's own settings on its command line;
  // `path` is its PATH, where it finds the programs it runs, besides its
  // own directory (that of `binary`).
  PrinterApp(const fs::path& root, const std::string& device_uri,
             const std::vector<std::string>& extra = {},
             const std::string& path = "/usr/bin:/bin",
             const std::string& binary = ZEP_PRINTER_APP_BINARY)
      : root_(root), port_(closed_port()) {
    fs::remove_all(root_);
    for (const char* sub : {"home", "tmp", "spool", "out", "work"})
      fs::create_directories(root_ / sub);
    // A sanitized server reports, and stops, as the test run asks.
    std::vector<std::string> sanitizer;
    for (const char* name :
         {"TSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
      if (const char* value = std::getenv(name))
        sanitizer.push_back(std::string(name) + "=" + value);
    pid_ = fork();
    if (pid_ == 0) {
      const std::string home = "HOME=" + (root_ / "home").string();
      const std::string tmp = "TMPDIR=" + (root_ / "tmp").string();
      const std::string epoch = "SOURCE_DATE_EPOCH=" + kEpoch;
      const std::string path_setting = "PATH=" + path;
      std::vector<char*> env = {
          const_cast<char*>(home.c_str()), const_cast<char*>(tmp.c_str()),
          const_cast<char*>(epoch.c_str()), const_cast<char*>("TZ=UTC"),
          const_cast<char*>(path_setting.c_str())};
      for (std::string& setting : sanitizer)
        env.push_back(setting.data());
      env.push_back(nullptr);
      std::vector<std::string> args = {
          binary,
          "server",
          "-o",
          "server-port=" + std::to_string(port_),
          "-o",
          "listen-hostname=localhost",
          "-o",
          "spool-directory=" + (root_ / "spool").string(),
          "-o",
          "state-file=" + (root_ / "state").string(),
          "-o",
          "log-file=" + (root_ / "log").string(),
          "-o",
          "log-level=debug",
          "-o",
          "printer-name=fx",
          "-o",
          "device-uri=" + device_uri};
      args.insert(args.end(), extra.begin(), extra.end());
      std::vector<char*> argv;
      for (std::string& arg : args)
        argv.push_back(arg.data());
      argv.push_back(nullptr);
      int null = open("/dev/null", O_RDWR);
      int errors =
          open((root_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(null, 0), dup2(null, 1), dup2(errors, 2);
      execve(argv[0], argv.data(), env.data());
      _exit(127);
    }
    ready_ = wait_until_answering();
  }
  ~PrinterApp() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(root_);
  }

  bool ready() const { return ready_; }
  bool alive() const {
    return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
  }
  std::string uri() const {
    return "ipp://localhost:" + std::to_string(port_) + "/ipp/print/fx";
  }
  int port() const { return port_; }
  fs::path path(const std::string& name) const { return root_ / "work" / name; }
  fs::path out() const { return root_ / "out"; }
  std::string log() const { return read_file((root_ / "log").string()); }
  // What the server wrote on standard error: a sanitizer's reports.
  std::string errors() const { return read_file((root_ / "stderr").string()); }

  // SIGTERM, then up to `limit` for the server to end; false, saying why,
  // when it is still running then (it is killed) or did not exit with 0.
  bool stop(std::chrono::seconds limit, std::string* why) {
    kill(pid_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid_, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ended == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    if (ended == 0)
      *why =
          "still running " + std::to_string(limit.count()) + " s after SIGTERM";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      *why = "ended with wait status " + std::to_string(status);
    else
      return true;
    return false;
  }

  // Runs ipptool on a test file of ours; its output.
  std::string ipptool(const std::string& test, const std::string& options,
                      int* status) const {
    // Appended, not summed: g++ 12's -Wrestrict takes a sum that starts
    // with a literal for an overlapping copy in optimized builds.
    std::string name = "t";
    name.append(std::to_string(++tests_)).append(".test");
    const fs::path file = root_ / "work" / name;
    write_file(file.string(), test);
    std::string command = "ipptool -T 60 -t ";
    command.append(options).append(" ").append(uri()).append(" ");
    command.append(file.string()).append(" 2>&1");
    std::string said = command_output(command, status);
    // ipptool stops at a line it cannot parse, saying so, and exits 0.
    if (said.find("ipptool: ") != std::string::npos)
      *status = 2;
    return said;
  }

 private:
  bool wait_until_answering() {
    for (int i = 0; i < 300; ++i) {
      int status = 1;
      command_output("ipptool -T 2 " + uri() +
                         " /usr/share/cups/ipptool/get-printer-attributes.test"
                         " >/dev/null 2>&1",
                     &status);
      if (status == 0) {
        // Its up-time counts from 0 in its first second.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  fs::path root_;
  int port_;
  pid_t pid_ = -1;
  bool ready_ = false;
  // Tests run ipptool from more than one thread at once.
  mutable std::atomic<int> tests_ = 0;
};

inline std::string operation(const char* name) {
  return std::string("  OPERATION ") + name +
         "\n  GROUP operation-attributes-tag\n"
         "  ATTR charset attributes-charset utf-8\n"
         "  ATTR naturalLanguage attributes-natural-language en\n"
         "  ATTR uri printer-uri $uri\n"
         "  ATTR name requesting-user-name tester\n";
}

// An ipptool test that passes once no job is queued and the printer is idle.
inline std::string until_idle_test() {
  std::string test = "{\n  NAME \"Until idle\"\n";
  test.append(operation("Get-Printer-Attributes"))
      .append(
          "  STATUS successful-ok\n  DELAY \"0.05,0.1\"\n"
          "  EXPECT queued-job-count WITH-VALUE 0 REPEAT-NO-MATCH "
          "REPEAT-LIMIT 3000\n"
          "  EXPECT printer-state WITH-VALUE 3 REPEAT-NO-MATCH\n}\n");
  return test;
}

// A Print-Job of `file` as `format`, with job attributes as ipptool lines,
// then, when `wait`, Get-Job-Attributes until the job is complete.
inline std::string print_job_test(const std::string& job_name,
                                  const std::string& format,
                                  const fs::path& file,
                                  const std::string& attributes,
                                  bool wait = true) {
  std::string test = "{\n  NAME \"Print-Job\"\n" + operation("Print-Job") +
                     "  ATTR name job-name \"" + job_name + "\"\n" +
                     "  ATTR mimeMediaType document-format " + format + "\n";
  if (!attributes.empty())
    test += "  GROUP job-attributes-tag\n" + attributes;
  test += "  FILE \"" + file.string() +
          "\"\n  STATUS successful-ok\n  EXPECT job-id\n}\n";
  if (wait)
    test +=
        "{\n  NAME \"Until completed\"\n" + operation("Get-Job-Attributes") +
        "  ATTR integer job-id $job-id\n  STATUS successful-ok\n"
        "  DELAY \"0.05,0.1\"\n"
        "  EXPECT job-state WITH-VALUE 9 REPEAT-NO-MATCH REPEAT-LIMIT 3000\n"
        "}\n";
  return test;
}

// PAPPL reports a job complete a moment before it closes the job's file:
// the files in the printer's output folder are whole when their size has
// stood still for a while.
inline void wait_until_written(const fs::path& folder) {
  std::uintmax_t size = 0;
  int still = 0;
  for (int i = 0; i < 300 && still < 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::uintmax_t now = 0;
    for (const auto& entry : fs::directory_iterator(folder))
      now += entry.file_size();
    still = now > 0 && now == size ? still + 1 : 0;
    size = now;
  }
}

// What the one file in the printer's output folder holds; the folder is
// emptied.
inline std::string take_output(const fs::path& folder) {
  wait_until_written(folder);
  std::string bytes;
  for (const auto& entry : fs::directory_iterator(folder)) {
    bytes += read_file(entry.path().string());
    fs::remove(entry.path());
  }
  return bytes;
}

// zep-filter's listing of `file` for a CUPS job of the same title,
// copies and options.
inline std::string filter_listing(const std::string& title, int copies,
                                  const std::string& options,
                                  const fs::path& file) {
  int status = 0;
  std::string bytes =
      command_output("SOURCE_DATE_EPOCH=" + kEpoch +
                         " TZ=UTC " ZEP_FILTER_BINARY " 1 tester '" + title +
                         "' " + std::to_string(copies) + " '" + options +
                         "' '" + file.string() + "' 2>/dev/null",
                     &status);
  EXPECT_EQ(status, 0);
  return bytes;
}

// The printer bytes drawn by zep-preview, as darkness (0 white, 1 black)
// in squares of `cell` inches across the paper.
using DarknessMap = std::vector<std::vector<double>>;

inline DarknessMap darkness_of_png(const fs::path& png, double cell) {
  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  DarknessMap map;
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    ADD_FAILURE() << "cannot read " << png;
    cairo_surface_destroy(image);
    return map;
  }
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const double dpi = width / 8.5;  // the preview draws the whole Letter form
  const int step = static_cast<int>(std::lround(cell * dpi));
  for (int top = 0; top + step <= height; top += step) {
    map.emplace_back();
    for (int left = 0; left + step <= width; left += step) {
      double sum = 0;
      for (int y = top; y < top + step; ++y)
        for (int x = left; x < left + step; ++x) {
          const unsigned char* p = data + y * stride + x * 4;
          sum += 1 - (p[0] + p[1] + p[2]) / (3 * 255.0);
        }
      map.back().push_back(sum / (step * step));
    }
  }
  cairo_surface_destroy(image);
  return map;
}

inline DarknessMap darkness_of_paint(const Paint& paint, double cell, int rows,
                                     int columns) {
  DarknessMap map(static_cast<std::size_t>(rows),
                  std::vector<double>(static_cast<std::size_t>(columns)));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      double sum = 0;
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
          sum += 1 - paint((c + (x + 0.5) / 10) * cell,
                           (r + (y + 0.5) / 10) * cell) /
                         255.0;
      map[r][c] = sum / 100;
    }
  return map;
}

// The printed page looks like the one sent: every square of the grid as
// dark as the source's, within `slack`, measured against the printed
// black of the square at row 2, column 2 (inside every test picture's
// black): a worn ribbon is not jet black, and draft's dots do not quite
// meet.
inline void expect_looks_like(const DarknessMap& printed,
                              const DarknessMap& source, double slack) {
  ASSERT_GT(printed.size(), 2u);
  ASSERT_GT(printed[2].size(), 2u);
  const double black = printed[2][2];
  ASSERT_GT(black, 0.6);
  for (std::size_t r = 0; r < source.size() && r < printed.size(); ++r)
    for (std::size_t c = 0; c < source[r].size() && c < printed[r].size(); ++c)
      EXPECT_NEAR(printed[r][c] / black, source[r][c], slack)
          << "in the square at row " << r << ", column " << c;
}

inline DarknessMap preview_darkness(const std::string& escp,
                                    const fs::path& work, double cell) {
  write_file((work / "page.prn").string(), escp);
  int status = 0;
  std::string said = command_output(std::string(ZEP_PREVIEW_BINARY) + " -o " +
                                        (work / "page.png").string() + " " +
                                        (work / "page.prn").string() + " 2>&1",
                                    &status);
  EXPECT_EQ(status, 0) << said;
  return darkness_of_png(work / "page-1.png", cell);
}

// The test page: a black block, a 50% gray block, white elsewhere, on
// the half-inch grid.
inline int test_page(double x, double y) {
  if (x >= 1 && x < 3 && y >= 1 && y < 2.5)
    return 0;
  if (x >= 4 && x < 7.5 && y >= 1.5 && y < 4)
    return 128;
  return 255;
}

// A one-page Letter PWG raster of `paint`.
inline void write_pwg(const fs::path& file, int dpi, const Paint& paint) {
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
  cups_page_header2_t header;
  cupsRasterInitPWGHeader(&header, pwgMediaForPWG("na_letter_8.5x11in"),
                          "sgray_8", dpi, dpi, "one-sided", "normal");
  cupsRasterWriteHeader2(raster, &header);
  std::vector<unsigned char> row(header.cupsBytesPerLine);
  for (unsigned y = 0; y < header.cupsHeight; ++y) {
    for (unsigned x = 0; x < header.cupsWidth; ++x)
      row[x] =
          static_cast<unsigned char>(paint(double(x) / dpi, double(y) / dpi));
    cupsRasterWritePixels(raster, row.data(), header.cupsBytesPerLine);
  }
  cupsRasterClose(raster);
  close(fd);
}

// A picture 400 by 300 pixels: its left half black.
inline int half_black(int x, int) { return x < 200 ? 0 : 255; }

inline void write_png(const fs::path& file) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 300);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, 0, 0, 200, 300);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(surface, file.c_str());
  cairo_surface_destroy(surface);
}

// A gray JPEG of `width` by `height` pixels, each `pixel(x, y)` (0 black,
// 255 white), at `quality`.
inline void write_gray_jpeg(const fs::path& file, int width, int height,
                            const std::function<int(int, int)>& pixel,
                            int quality = 75) {
  FILE* out = std::fopen(file.c_str(), "wb");
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      row[static_cast<std::size_t>(x)] = static_cast<unsigned char>(pixel(x, y));
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(out);
}

inline void write_jpeg(const fs::path& file) {
  write_gray_jpeg(file, 400, 300, half_black);
}

// A Letter PDF of `paint`'s blocks: black and 50% gray rectangles on the
// half-inch grid, as test_page draws them.
inline void write_pdf(const fs::path& file, const Paint& paint) {
  cairo_surface_t* surface =
      cairo_pdf_surface_create(file.c_str(), 8.5 * 72, 11 * 72);
  cairo_t* cr = cairo_create(surface);
  for (int r = 0; r < 22; ++r)
    for (int c = 0; c < 17; ++c) {
      const int gray = paint(c * 0.5 + 0.25, r * 0.5 + 0.25);
      if (gray == 255)
        continue;
      cairo_set_source_rgb(cr, gray / 255.0, gray / 255.0, gray / 255.0);
      cairo_rectangle(cr, c * 36, r * 36, 36, 36);
      cairo_fill(cr);
    }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

class PrinterAppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path root =
        fs::temp_directory_path() / ("zep_app_" + std::to_string(getpid()));
    app_ =
        new PrinterApp(root, "file://" + (root / "out").string() + "?ext=prn");
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(app_->ready()) << app_->log();
    for (const auto& entry : fs::directory_iterator(app_->out()))
      fs::remove(entry.path());
  }
  // Every job of the test is done before the next test looks at the
  // printer's output.
  void TearDown() override {
    ASSERT_TRUE(app_->alive()) << app_->log();
    int status = 0;
    std::string said = app_->ipptool(until_idle_test(), "", &status);
    EXPECT_EQ(status, 0) << said;
    // The last job's file is closed a moment after the printer is idle.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (const auto& entry : fs::directory_iterator(app_->out()))
      fs::remove(entry.path());
  }

  // Prints `file`; the printer's bytes.
  std::string print(const std::string& job_name, const std::string& format,
                    const fs::path& file, const std::string& attributes) {
    int status = 0;
    std::string said = app_->ipptool(
        print_job_test(job_name, format, file, attributes), "", &status);
    EXPECT_EQ(status, 0) << said;
    return take_output(app_->out());
  }

  static inline PrinterApp* app_ = nullptr;
};

}  // namespace zep::testing

#endif  // ZEP_TESTS_E2E_PRINTER_APP_FIXTURE_H_
