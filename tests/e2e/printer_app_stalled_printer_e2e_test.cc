// zep-printer-app on a network printer that stops reading or goes away:
// a job never hangs on it, a cancel ends a job at once, and what the job
// says it printed is what the printer took.

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>

#include "e2e/printer_app_fixture.h"

namespace zep::testing {
namespace {

const std::string kNormalLetter = "print-quality=4 media=na_letter_8.5x11in";

// A printer's network interface whose reading the test controls: it
// reads up to an allowance and then takes nothing (its receive buffer
// kept small, so that the sender stalls soon), or closes the connection
// at the allowance.
class GatedPrinter {
 public:
  explicit GatedPrinter(std::size_t allowance, bool close_at_allowance = false)
      : allowance_(allowance), close_at_allowance_(close_at_allowance) {
    fd_ = bound_socket(&port_);
    const int small = 16384;
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    if (fd_ >= 0 && listen(fd_, 8) == 0)
      thread_ = std::thread([this] { accept_jobs(); });
  }
  ~GatedPrinter() {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable())
      thread_.join();
    close(fd_);
  }
  std::string uri() const {
    return "socket://127.0.0.1:" + std::to_string(port_);
  }
  // Waits up to `timeout` until the sender is held: what it has sent and
  // this side has not read stands still, non-zero, for half a second
  // (the kernel's send queue of the connection to us, as /proc shows it).
  bool sender_held(std::chrono::seconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    long last = -1;
    int still = 0;
    while (std::chrono::steady_clock::now() < end) {
      const long queued = send_queue_to_us();
      still = queued > 0 && queued == last ? still + 1 : 0;
      if (still == 5)
        return true;
      last = queued;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // From now on reads everything.
  void open_up() {
    std::lock_guard lock(mutex_);
    allowance_ = SIZE_MAX;
    changed_.notify_all();
  }
  // Waits up to `timeout` for the job coming in to reach `bytes`.
  bool receiving(std::size_t bytes, std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout,
                             [&] { return receiving_ >= bytes; });
  }
  // The jobs received, waiting up to `timeout` for `count` of them.
  std::vector<std::string> jobs(std::size_t count,
                                std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return jobs_.size() >= count; });
    return jobs_;
  }

 private:
  long send_queue_to_us() const {
    std::istringstream table(read_file("/proc/net/tcp"));
    char port[8];
    std::snprintf(port, sizeof port, ":%04X", port_);
    for (std::string line; std::getline(table, line);) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues;
      fields >> slot >> local >> remote >> state >> queues;
      if (remote.ends_with(port) && queues.find(':') != std::string::npos)
        return std::stol(queues.substr(0, queues.find(':')), nullptr, 16);
    }
    return -1;
  }

  void accept_jobs() {
    for (;;) {
      const int connection = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0)
        return;
      std::string job = read_job(connection);
      close(connection);
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      receiving_ = 0;
      changed_.notify_all();
    }
  }

  std::string read_job(int connection) {
    std::string job;
    char buffer[4096];
    for (;;) {
      std::size_t room = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(100), [&] {
          return ending_ || job.size() < allowance_;
        });
        if (ending_ || (close_at_allowance_ && job.size() >= allowance_))
          return job;
        room = std::min(sizeof buffer, allowance_ - job.size());
      }
      if (room == 0)
        continue;
      pollfd p{connection, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0)
        continue;
      const ssize_t n = read(connection, buffer, room);
      if (n <= 0)
        return job;
      job.append(buffer, static_cast<std::size_t>(n));
      std::lock_guard lock(mutex_);
      receiving_ = job.size();
      changed_.notify_all();
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::size_t allowance_;
  const bool close_at_allowance_;
  bool ending_ = false;
  std::size_t receiving_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> jobs_;
};

// The values of a job's attributes, as ipptool shows them.
std::map<std::string, std::string> job_attributes(
    const PrinterApp& app, int id, const std::vector<std::string>& names) {
  std::string test = "{\n  NAME \"Get-Job-Attributes\"\n" +
                     operation("Get-Job-Attributes") +
                     "  ATTR integer job-id " + std::to_string(id) +
                     "\n  STATUS successful-ok\n";
  for (const std::string& name : names)
    test += "  DISPLAY " + name + "\n";
  test += "}\n";
  const fs::path file = app.path("attributes.test");
  write_file(file.string(), test);
  int status = 0;
  std::istringstream said(command_output(
      "ipptool -T 30 -t " + app.uri() + " " + file.string() + " 2>&1",
      &status));
  std::map<std::string, std::string> values;
  for (std::string line; std::getline(said, line);)
    for (const std::string& name : names) {
      const std::string start = name + " (";
      const std::size_t at = line.find(start);
      const std::size_t equals = line.find(") = ", at);
      if (at != std::string::npos && equals != std::string::npos &&
          line.find_first_not_of(' ') == at)
        values[name] = line.substr(equals + 4);
    }
  return values;
}

// Get-Job-Attributes until the job is in `state`, for up to `limit`.
bool reaches_state(const PrinterApp& app, int id, int state,
                   std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (job_attributes(app, id, {"job-state"})["job-state"] ==
        std::string(ippEnumString("job-state", state)))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

std::string printer_reasons(const PrinterApp& app) {
  const fs::path file = app.path("reasons.test");
  write_file(file.string(), "{\n  NAME \"Reasons\"\n" +
                                operation("Get-Printer-Attributes") +
                                "  STATUS successful-ok\n"
                                "  DISPLAY printer-state-reasons\n}\n");
  int status = 0;
  return command_output(
      "ipptool -T 30 -t " + app.uri() + " " + file.string() + " 2>&1",
      &status);
}

void cancel(const PrinterApp& app, int id) {
  int status = 0;
  const std::string said =
      app.ipptool("{\n  NAME \"Cancel-Job\"\n" + operation("Cancel-Job") +
                      "  ATTR integer job-id " + std::to_string(id) +
                      "\n  STATUS successful-ok\n}\n",
                  "", &status);
  EXPECT_EQ(status, 0) << said;
}

// Cancel-Jobs: every job of the printer.
void cancel_all(const PrinterApp& app) {
  int status = 0;
  const std::string said = app.ipptool(
      "{\n  NAME \"Cancel-Jobs\"\n" + operation("Cancel-Jobs") +
          "  STATUS successful-ok\n}\n",
      "", &status);
  EXPECT_EQ(status, 0) << said;
}

// Sends a job and returns at once.
void submit(const PrinterApp& app, const std::string& name,
            const std::string& format, const fs::path& file,
            const std::string& attributes = "") {
  int status = 0;
  const std::string said = app.ipptool(
      print_job_test(name, format, file, attributes, false), "", &status);
  ASSERT_EQ(status, 0) << said;
}

// A text of `lines` short lines: many pages from little listing.
void write_text(const fs::path& file, int lines) {
  std::string text;
  for (int line = 0; line < lines; ++line)
    text += "line " + std::to_string(line) + "\r\n";
  write_file(file.string(), text);
}

// `pages` Letter pages of PWG raster at 72 dpi, black all over: every band
// of every page is ink.
void write_black_pages(const fs::path& file, int pages) {
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
  cups_page_header2_t header;
  cupsRasterInitPWGHeader(&header, pwgMediaForPWG("na_letter_8.5x11in"),
                          "sgray_8", 72, 72, "one-sided", "normal");
  std::vector<unsigned char> row(header.cupsBytesPerLine, 0);
  for (int page = 0; page < pages; ++page) {
    cupsRasterWriteHeader2(raster, &header);
    for (unsigned y = 0; y < header.cupsHeight; ++y)
      cupsRasterWritePixels(raster, row.data(), header.cupsBytesPerLine);
  }
  cupsRasterClose(raster);
  close(fd);
}

// The paper a bit-image job fed, in 1/216 in (ESC J), and its form feeds.
struct Fed {
  long feed = 0;
  int form_feeds = 0;
};

Fed paper_fed(const std::string& bytes) {
  Fed fed;
  const auto at = [&](std::size_t i) {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
  };
  for (std::size_t i = 0; i < bytes.size();) {
    if (at(i) == 0x1b && at(i + 1) == '*') {
      i += 5 + at(i + 3) + 256 * at(i + 4);
    } else if (at(i) == 0x1b && at(i + 1) == 'J') {
      fed.feed += at(i + 2);
      i += 3;
    } else {
      fed.form_feeds += at(i) == '\f';
      ++i;
    }
  }
  return fed;
}

class StalledPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("zep_app_stalled_" + std::to_string(getpid()));
  }
  fs::path root_;
};

// A Letter page of PWG raster at 72 dpi whose header declares
// 4,000,000,000 rows, of which `rows` are sent, black.
void write_endless_page(const fs::path& file, unsigned rows) {
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
  cups_page_header2_t header;
  cupsRasterInitPWGHeader(&header, pwgMediaForPWG("na_letter_8.5x11in"),
                          "sgray_8", 72, 72, "one-sided", "normal");
  header.cupsHeight = 4000000000u;
  cupsRasterWriteHeader2(raster, &header);
  std::vector<unsigned char> row(header.cupsBytesPerLine, 0);
  for (unsigned y = 0; y < rows; ++y)
    cupsRasterWritePixels(raster, row.data(), header.cupsBytesPerLine);
  cupsRasterClose(raster);
  close(fd);
}

// Cancelled while its rows come, by Cancel-Job or Cancel-Jobs, a raster
// page that declares endless rows ends at once (PAPPL padded a cancelled
// page to its height with blank rows, each handed to the driver), and the
// job behind it prints.
TEST_F(StalledPrinterTest, ACancelledRasterPageEndsAtOnce) {
  const struct {
    const char* name;
    void (*cancel)(const PrinterApp&);
  } cases[] = {
      {"Cancel-Job", [](const PrinterApp& app) { cancel(app, 1); }},
      {"Cancel-Jobs", cancel_all},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GatedPrinter printer(SIZE_MAX);
    PrinterApp app(root_, printer.uri());
    ASSERT_TRUE(app.ready()) << app.log();
    write_endless_page(app.path("endless.pwg"), 2000000);
    std::thread raster([&] {
      submit(app, "endless", "image/pwg-raster", app.path("endless.pwg"));
    });
    ASSERT_TRUE(printer.receiving(16384, std::chrono::seconds(60)))
        << app.log();
    c.cancel(app);
    // Handing over the rest of the page's rows took 10 s here; ending at
    // the band being printed takes a fraction of a second.
    EXPECT_TRUE(reaches_state(app, 1, IPP_JSTATE_CANCELED,
                              std::chrono::seconds(5)))
        << app.log() << app.errors();
    raster.join();
    write_text(app.path("next.txt"), 10);
    submit(app, "next", "text/plain", app.path("next.txt"));
    const std::vector<std::string> jobs =
        printer.jobs(2, std::chrono::seconds(60));
    ASSERT_EQ(jobs.size(), 2u) << app.log();
    EXPECT_LE(paper_fed(jobs[0]).feed, 11 * 216);
    EXPECT_TRUE(jobs[0].ends_with("\x1b@"));
    EXPECT_EQ(jobs[1], filter_listing("next", 1, kNormalLetter,
                                      app.path("next.txt")));
  }
}

// A printer that accepts the job and then takes nothing: after the
// server's device-timeout the job is aborted, saying why, the printer is
// offline until a job reaches it again, and the pages the job counts as
// completed are those the printer took.
TEST_F(StalledPrinterTest, APrinterThatTakesNothingEndsTheJob) {
  GatedPrinter printer(0);
  PrinterApp app(root_, printer.uri(), {"-o", "device-timeout=2"});
  ASSERT_TRUE(app.ready()) << app.log();
  write_text(app.path("long.txt"), 400000);
  submit(app, "long", "text/plain", app.path("long.txt"));
  ASSERT_TRUE(reaches_state(app, 1, IPP_JSTATE_ABORTED,
                            std::chrono::seconds(60)))
      << app.log();
  const auto attributes = job_attributes(
      app, 1, {"job-state-message", "job-impressions-completed"});
  EXPECT_EQ(attributes.count("job-state-message")
                ? attributes.at("job-state-message")
                : "",
            "Cannot write to printer: the printer took nothing for 2 seconds");
  EXPECT_NE(printer_reasons(app).find("offline"), std::string::npos);
  // What the printer would have got, had it read on.
  printer.open_up();
  const std::vector<std::string> taken =
      printer.jobs(1, std::chrono::seconds(60));
  ASSERT_EQ(taken.size(), 1u);
  const long pages_taken = std::count(taken[0].begin(), taken[0].end(), '\f');
  ASSERT_TRUE(attributes.count("job-impressions-completed"));
  EXPECT_LE(std::stol(attributes.at("job-impressions-completed")),
            pages_taken);

  write_text(app.path("next.txt"), 10);
  submit(app, "next", "text/plain", app.path("next.txt"));
  const std::vector<std::string> jobs =
      printer.jobs(2, std::chrono::seconds(60));
  ASSERT_EQ(jobs.size(), 2u) << app.log();
  EXPECT_EQ(jobs[1], filter_listing("next", 1, kNormalLetter,
                                    app.path("next.txt")));
  EXPECT_TRUE(reaches_state(app, 2, IPP_JSTATE_COMPLETED,
                            std::chrono::seconds(60)));
  EXPECT_EQ(printer_reasons(app).find("offline"), std::string::npos);
}

// Cancel-Job on a job whose printer takes nothing (at the default
// device-timeout of 30 s) ends the job within seconds, text or raster.
TEST_F(StalledPrinterTest, ACancelEndsAJobStuckInAWrite) {
  const struct {
    const char* name;
    const char* format;
    const char* file;
  } cases[] = {
      {"text", "text/plain", "long.txt"},
      {"raster", "image/pwg-raster", "black.pwg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GatedPrinter printer(16384);
    PrinterApp app(root_, printer.uri());
    ASSERT_TRUE(app.ready()) << app.log();
    write_text(app.path("long.txt"), 400000);
    // More than the sockets' buffers hold on the way.
    write_black_pages(app.path("black.pwg"), 12);
    std::thread job(
        [&] { submit(app, c.name, c.format, app.path(c.file),
                     "  ATTR enum print-quality 5\n"); });
    ASSERT_TRUE(printer.receiving(16384, std::chrono::seconds(60)))
        << app.log();
    ASSERT_TRUE(printer.sender_held(std::chrono::seconds(60)));
    cancel(app, 1);
    const auto cancelled = std::chrono::steady_clock::now();
    EXPECT_TRUE(reaches_state(app, 1, IPP_JSTATE_CANCELED,
                              std::chrono::seconds(20)))
        << app.log() << app.errors();
    const auto took = std::chrono::steady_clock::now() - cancelled;
    EXPECT_LT(took, std::chrono::seconds(10));
    job.join();
    // The printer comes back: the next job prints.
    printer.open_up();
    write_text(app.path("next.txt"), 10);
    submit(app, "next", "text/plain", app.path("next.txt"));
    const std::vector<std::string> jobs =
        printer.jobs(2, std::chrono::seconds(60));
    ASSERT_EQ(jobs.size(), 2u) << app.log();
    EXPECT_EQ(jobs[1], filter_listing("next", 1, kNormalLetter,
                                      app.path("next.txt")));
  }
}

// A printer that closes the connection part-way: the job is aborted with
// the system's reason, said once.
TEST_F(StalledPrinterTest, APrinterThatHangsUpSaysWhyOnce) {
  GatedPrinter printer(65536, true);
  PrinterApp app(root_, printer.uri());
  ASSERT_TRUE(app.ready()) << app.log();
  write_text(app.path("long.txt"), 400000);
  submit(app, "long", "text/plain", app.path("long.txt"));
  ASSERT_TRUE(reaches_state(app, 1, IPP_JSTATE_ABORTED,
                            std::chrono::seconds(60)))
      << app.log();
  const std::string message =
      job_attributes(app, 1, {"job-state-message"})["job-state-message"];
  EXPECT_TRUE(message == "Cannot write to printer: Broken pipe" ||
              message == "Cannot write to printer: Connection reset by peer")
      << message;
}

}  // namespace
}  // namespace zep::testing
