// zep-printer-app's queue end to end: twenty clients at once on a printer
// that is a file per job or a network listener of ours, and the IPP
// operations that hold and release jobs.

#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>
#include <utility>

#include "e2e/printer_app_fixture.h"

namespace zep::testing {
namespace {

const std::string kNormalLetter = "print-quality=4 media=na_letter_8.5x11in";

// The printer's output folder as the kernel reports it: the job files
// created, in order, and how often each was closed after writing.
class OutputWatch {
 public:
  explicit OutputWatch(const fs::path& folder)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_CLOSE_WRITE);
  }
  ~OutputWatch() { close(fd_); }

  // Waits up to `timeout` for each of `names` to have been written and
  // closed; false when one was not.
  bool wait_closed(const std::vector<std::string>& names,
                   std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      read_events(0);
      if (std::all_of(names.begin(), names.end(),
                      [&](const std::string& n) { return closed_[n] > 0; }))
        return true;
      if (std::chrono::steady_clock::now() >= end)
        return false;
      read_events(100);
    }
  }
  // The files created since the last call, in order.
  std::vector<std::string> take_created() {
    read_events(0);
    return std::exchange(created_, {});
  }

 private:
  void read_events(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0)
      return;
    alignas(inotify_event) char buffer[65536];
    ssize_t n;
    while ((n = read(fd_, buffer, sizeof buffer)) > 0)
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        const std::string name = event->len ? event->name : "";
        if (event->mask & IN_CREATE)
          created_.push_back(name);
        if (event->mask & IN_CLOSE_WRITE)
          ++closed_[name];
        at += sizeof(inotify_event) + event->len;
      }
  }

  int fd_;
  std::vector<std::string> created_;
  std::map<std::string, int> closed_;
};

// A job file that is a pipe the test reads: the job stalls on it, and the
// printer stays busy, until the test drains it.
class PipeGate {
 public:
  explicit PipeGate(const fs::path& file) : path_(file) {
    mkfifo(file.c_str(), 0666);
    fd_ = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  ~PipeGate() {
    close(fd_);
    fs::remove(path_);
  }
  // Waits up to `timeout` for the job to start writing.
  bool writing(std::chrono::seconds timeout) {
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, static_cast<int>(timeout.count() * 1000)) > 0;
  }
  // The job's bytes, read to its end (at most `timeout`).
  std::string drain(std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::string bytes;
    char buffer[65536];
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      poll(&p, 1, 100);
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n == 0)
        break;
      if (n > 0)
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }

 private:
  fs::path path_;
  int fd_ = -1;
};

// The printer's network interface: one job per connection, in the order
// they came. While held, the next connection is taken but not read, so
// that the job on it stalls once the sockets' buffers are full (its
// receiving side is kept small) and the printer stays busy with it.
class HeldListener {
 public:
  HeldListener() {
    fd_ = bound_socket(&port_);
    const int small = 16384;
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    if (fd_ >= 0 && listen(fd_, 8) == 0)
      thread_ = std::thread([this] { accept_jobs(); });
  }
  ~HeldListener() {
    release();
    shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable())
      thread_.join();
    close(fd_);
  }
  int port() const { return port_; }

  void hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  // Waits up to `timeout` for the held connection to come.
  bool holding(std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return holding_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  // The jobs received since the last call, waiting up to `timeout` for
  // `count` of them.
  std::vector<std::string> take_jobs(std::size_t count,
                                     std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return jobs_.size() >= count; });
    return std::exchange(jobs_, {});
  }

 private:
  void accept_jobs() {
    for (;;) {
      int connection = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0)
        return;
      {
        std::unique_lock lock(mutex_);
        holding_ = held_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held_; });
        holding_ = false;
      }
      std::string job;
      char buffer[65536];
      ssize_t n;
      while ((n = read(connection, buffer, sizeof buffer)) > 0)
        job.append(buffer, static_cast<std::size_t>(n));
      close(connection);
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      changed_.notify_all();
    }
  }

  int fd_ = -1;
  int port_ = 0;
  bool held_ = false;
  bool holding_ = false;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> jobs_;
};

// The job-id of each completed job, by job-name.
std::map<std::string, int> completed_job_ids(const PrinterApp& app) {
  const fs::path test = app.path("completed.test");
  write_file(test.string(),
             "{\n  NAME \"Get-Jobs\"\n" + operation("Get-Jobs") +
                 "  ATTR keyword which-jobs completed\n"
                 "  ATTR keyword requested-attributes "
                 "job-id,job-name,job-state\n"
                 "  STATUS successful-ok\n"
                 "  DISPLAY job-id\n  DISPLAY job-name\n  DISPLAY job-state\n"
                 "}\n");
  int status = 0;
  std::istringstream rows(command_output(
      "ipptool -T 60 -c " + app.uri() + " " + test.string() + " 2>&1",
      &status));
  EXPECT_EQ(status, 0) << rows.str();
  std::map<std::string, int> ids;
  for (std::string row; std::getline(rows, row);) {
    const std::size_t first = row.find(','), last = row.rfind(',');
    if (first == last || row.substr(last + 1) != "completed")
      continue;
    ids[row.substr(first + 1, last - first - 1)] =
        std::atoi(row.substr(0, first).c_str());
  }
  return ids;
}

// A shell line that sends ipptool's `test` in the background. A raster
// job streams to the printer, and PAPPL answers server-error-busy while
// another job prints: it is tried again, as CUPS does, for a minute.
std::string client_line(const PrinterApp& app, const std::string& name,
                        const fs::path& test, bool streamed) {
  const std::string send =
      "ipptool -T 60 -t " + app.uri() + " " + test.string();
  if (!streamed)
    return send + " >/dev/null 2>&1 || echo " + name + " failed &\n";
  return "( i=0; until said=$(" + send +
         " 2>&1); do\n"
         "    case \"$said\" in *server-error-busy*) ;;\n"
         "      *) echo \"" +
         name +
         " failed: $said\"; exit;; esac\n"
         "    i=$((i + 1)); [ $i -lt 600 ] || { echo " +
         name +
         " still busy; exit; }\n"
         "    sleep 0.1\n"
         "  done ) &\n";
}

// A page of PWG raster whose black bar stands at a place of its own for
// each `n`: every client's page prints as bytes of its own.
void write_bar_page(const fs::path& file, int n) {
  const double top = 0.5 + n * 0.45;
  write_pwg(file, 36, [top](double x, double y) {
    return x >= 1 && x < 7.5 && y >= top && y < top + 0.3 ? 0 : 255;
  });
}

// A row of the table: what the 20 clients send, to which printer.
struct Mix {
  const char* name;
  int raster;    // of the 20 clients, these send PWG raster, the others text
  bool network;  // socket:// to a listener of ours, else a file per job
};

// What the printer got in a round, in the order it got it: each job's
// name (for a network printer the name whose expected bytes it holds, or
// "?") and bytes.
using Printed = std::vector<std::pair<std::string, std::string>>;

void PrintTo(const Mix& mix, std::ostream* os) {
  *os << mix.name << (mix.network ? " on a socket" : " on files");
}

class TwentyJobsAtOnceAllPrintWhole : public ::testing::TestWithParam<Mix> {};

// Twenty clients at once, ten rounds: every job printed once, whole, into
// its own file or connection, and no crash. Every other round a big job
// keeps the printer busy until every text job has queued: those print
// oldest first. The server ends on SIGTERM.
TEST_P(TwentyJobsAtOnceAllPrintWhole, TenRounds) {
  const Mix& mix = GetParam();
  const bool network = mix.network;
  const fs::path root = fs::temp_directory_path() /
                        ("zep_app_jobs_" + std::string(mix.name) +
                         (network ? "_net_" : "_") + std::to_string(getpid()));
  HeldListener listener;
  const std::string device =
      network ? "socket://127.0.0.1:" + std::to_string(listener.port())
              : "file://" + (root / "out").string() + "?ext=prn";
  PrinterApp app(root, device);
  ASSERT_TRUE(app.ready()) << app.log();
  OutputWatch watch(app.out());

  // What the printer gets for `names`, once all have come.
  const auto collect = [&](const std::vector<std::string>& names,
                           const std::map<std::string, std::string>& expected,
                           std::size_t extra) {
    Printed printed;
    if (network) {
      for (std::string& job : listener.take_jobs(names.size() + extra,
                                                 std::chrono::seconds(120))) {
        std::string name = "?";
        for (const auto& [n, bytes] : expected)
          if (bytes == job)
            name = n;
        printed.emplace_back(name, std::move(job));
      }
    } else {
      std::vector<std::string> files;
      for (const std::string& name : names)
        files.push_back(name + ".prn");
      EXPECT_TRUE(watch.wait_closed(files, std::chrono::seconds(120)));
      for (const std::string& file : watch.take_created()) {
        if (file == "gate.prn")
          continue;  // the pipe the test drains
        const fs::path path = app.out() / file;
        printed.emplace_back(fs::path(file).stem().string(),
                             read_file(path.string()));
        fs::remove(path);
      }
    }
    return printed;
  };

  // Each raster page as the printer gets it alone.
  std::vector<std::string> page_bytes;
  for (int n = 0; n < mix.raster; ++n) {
    const std::string name = "page" + std::to_string(n);
    write_bar_page(app.path(name + ".pwg"), n);
    int status = 0;
    const std::string said = app.ipptool(
        print_job_test(name, "image/pwg-raster", app.path(name + ".pwg"), ""),
        "", &status);
    ASSERT_EQ(status, 0) << said;
    const Printed alone = collect({name}, {}, 0);
    ASSERT_EQ(alone.size(), 1u);
    page_bytes.push_back(alone[0].second);
    EXPECT_TRUE(
        page_bytes.back().starts_with("\x1b@\x1b"
                                      "C"));
    EXPECT_TRUE(page_bytes.back().ends_with("\f\x1b@"));
    EXPECT_EQ(
        std::count(page_bytes.begin(), page_bytes.end(), page_bytes.back()), 1);
  }
  // Bigger than what the sockets can hold on the way.
  std::string big;
  for (int line = 0; big.size() < 8000000; ++line)
    big += "line " + std::to_string(line) + " of the job that holds on\r\n";
  write_file(app.path("gate.txt").string(), big);
  const std::string gate_bytes =
      filter_listing("gate", 1, kNormalLetter, app.path("gate.txt"));
  write_file(
      app.path("gate.test").string(),
      print_job_test("gate", "text/plain", app.path("gate.txt"), "", false));

  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const bool gated = round % 2 == 1;
    std::vector<std::string> names;
    std::map<std::string, std::string> expected;
    std::string text_clients, raster_clients;
    for (int i = 0; i < 20; ++i) {
      const std::string name = std::string(mix.name) + "_" +
                               std::to_string(round) + "_" + std::to_string(i);
      const fs::path test = app.path(name + ".test");
      if (i < mix.raster) {
        write_file(
            test.string(),
            print_job_test(name, "image/pwg-raster",
                           app.path("page" + std::to_string(i) + ".pwg"), ""));
        expected[name] = page_bytes[static_cast<std::size_t>(i)];
        raster_clients += client_line(app, name, test, true);
      } else {
        std::string text;
        for (int line = 0; line < 150; ++line)
          text += name + " line " + std::to_string(line) + "\r\n";
        write_file(app.path(name + ".txt").string(), text);
        write_file(test.string(),
                   print_job_test(name, "text/plain", app.path(name + ".txt"),
                                  "", !gated));
        expected[name] =
            filter_listing(name, 1, kNormalLetter, app.path(name + ".txt"));
        text_clients += client_line(app, name, test, false);
      }
      names.push_back(name);
    }

    std::unique_ptr<PipeGate> pipe;
    if (gated) {
      if (network)
        listener.hold();
      else
        pipe = std::make_unique<PipeGate>(app.out() / "gate.prn");
      int status = 0;
      const std::string said =
          command_output("ipptool -T 60 -t " + app.uri() + " " +
                             app.path("gate.test").string() + " 2>&1",
                         &status);
      ASSERT_EQ(status, 0) << said;
      ASSERT_TRUE(network ? listener.holding(std::chrono::seconds(60))
                          : pipe->writing(std::chrono::seconds(60)))
          << app.log();
    }
    std::string raster_said;
    std::thread raster_thread([&] {
      int status = 0;
      raster_said = command_output(raster_clients + "wait\n", &status);
    });
    int status = 0;
    EXPECT_EQ(command_output(text_clients + "wait\n", &status), "");
    if (gated) {
      // Every text job has queued behind the one that holds on.
      if (network)
        listener.release();
      else
        EXPECT_EQ(pipe->drain(std::chrono::seconds(120)), gate_bytes);
    }
    raster_thread.join();
    EXPECT_EQ(raster_said, "");
    if (gated && network)
      expected["gate"] = gate_bytes;

    const Printed printed = collect(names, expected, gated && network ? 1 : 0);
    std::vector<std::string> got, want;
    for (const auto& [name, bytes] : printed) {
      got.push_back(name);
      if (name == "?")
        ADD_FAILURE() << "a connection that is no job:\n" << bytes;
      else
        EXPECT_EQ(bytes, expected.at(name)) << name;
    }
    for (const auto& entry : expected)
      want.push_back(entry.first);
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got, want);
    if (gated) {
      const std::map<std::string, int> ids = completed_job_ids(app);
      std::vector<int> queued;
      for (const auto& [name, bytes] : printed) {
        if (name == "gate") {
          EXPECT_TRUE(queued.empty()) << "the gate printed after a job";
        } else if (name != "?" &&
                   std::stoi(name.substr(name.rfind('_') + 1)) >= mix.raster) {
          queued.push_back(ids.count(name) ? ids.at(name) : -1);
        }
      }
      EXPECT_TRUE(std::is_sorted(queued.begin(), queued.end()))
          << ::testing::PrintToString(queued);
    }
    ASSERT_TRUE(app.alive()) << app.log() << app.errors();
  }
  std::string why;
  EXPECT_TRUE(app.stop(std::chrono::seconds(60), &why)) << why << "\n"
                                                        << app.errors();
}

INSTANTIATE_TEST_SUITE_P(
    PrinterAppJobsTest, TwentyJobsAtOnceAllPrintWhole,
    ::testing::Values(Mix{"text", 0, false}, Mix{"pwg_raster", 20, false},
                      Mix{"mixed", 4, false}, Mix{"text", 0, true},
                      Mix{"pwg_raster", 20, true}, Mix{"mixed", 4, true}),
    [](const ::testing::TestParamInfo<Mix>& info) {
      return std::string(info.param.name) +
             (info.param.network ? "_on_socket" : "_on_file");
    });

// An operation on the printer, or with `job` on one of its jobs, from
// this machine: admin operations are allowed from here.
std::string operation_test(const char* name, int job = 0,
                           const std::string& expects = "") {
  std::string test =
      "{\n  NAME \"" + std::string(name) + "\"\n" + operation(name);
  if (job)
    test += "  ATTR integer job-id " + std::to_string(job) + "\n";
  return test + "  STATUS successful-ok\n" + expects + "}\n";
}

// What job `job` says of itself now: its state and reasons.
std::string job_state_test(int job, const std::string& state,
                           const std::string& reason) {
  return operation_test(
      "Get-Job-Attributes", job,
      "  EXPECT job-state WITH-VALUE " + state + "\n" +
          (reason.empty()
               ? ""
               : "  EXPECT job-state-reasons WITH-VALUE " + reason + "\n"));
}

// A job's date-time-at-processing, seconds since the epoch; 0 when absent.
std::time_t processing_time(const PrinterApp& app, int job) {
  int status = 0;
  const std::string said =
      app.ipptool(operation_test("Get-Job-Attributes", job,
                                 "  DISPLAY date-time-at-processing\n"),
                  "", &status);
  const std::size_t at = said.find("(dateTime) = ");
  std::tm date{};
  if (at == std::string::npos ||
      !strptime(said.c_str() + at + 13, "%Y-%m-%dT%H:%M:%S", &date))
    return 0;
  return timegm(&date);
}

std::string iso_date(std::time_t time) {
  char text[32];
  std::tm date{};
  gmtime_r(&time, &date);
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &date);
  return text;
}

// A printer whose jobs the test holds and releases, and whose output
// folder it watches.
class HoldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path root = fs::temp_directory_path() /
                          ("zep_app_hold_" + std::to_string(getpid()));
    app_ = std::make_unique<PrinterApp>(
        root, "file://" + (root / "out").string() + "?ext=prn");
    ASSERT_TRUE(app_->ready()) << app_->log();
    watch_ = std::make_unique<OutputWatch>(app_->out());
  }
  void TearDown() override {
    std::string why;
    EXPECT_TRUE(app_->stop(std::chrono::seconds(60), &why)) << why << "\n"
                                                            << app_->errors();
  }

  // Runs ipptool lines on the printer; the failure, or "".
  std::string run(const std::string& test) {
    int status = 0;
    const std::string said = app_->ipptool(test, "", &status);
    return status == 0 ? "" : said;
  }
  // Print-Job of `name` (a small text of its own) with `attributes`,
  // not waiting for it; its job-id.
  int submit(const std::string& name, const std::string& attributes = "") {
    std::string text;
    for (int line = 0; line < 40; ++line)
      text += name + " line " + std::to_string(line) + "\r\n";
    write_file(app_->path(name + ".txt").string(), text);
    int status = 0;
    const std::string said = app_->ipptool(
        print_job_test(name, "text/plain", app_->path(name + ".txt"),
                       attributes, false) +
            "{\n  NAME \"Its id\"\n" + operation("Get-Job-Attributes") +
            "  ATTR integer job-id $job-id\n"
            "  STATUS successful-ok\n  DISPLAY job-id\n}\n",
        "", &status);
    EXPECT_EQ(status, 0) << said;
    const std::size_t at = said.find("job-id (integer) = ");
    return at == std::string::npos ? 0 : std::atoi(said.c_str() + at + 19);
  }
  // Waits for the job to complete; its file, which must be whole.
  void expect_printed(const std::string& name, int job) {
    EXPECT_EQ(run("{\n  NAME \"Until completed\"\n" +
                  operation("Get-Job-Attributes") + "  ATTR integer job-id " +
                  std::to_string(job) +
                  "\n  STATUS successful-ok\n  DELAY \"0.05,0.1\"\n"
                  "  EXPECT job-state WITH-VALUE 9 REPEAT-NO-MATCH "
                  "REPEAT-LIMIT 1200\n}\n"),
              "");
    ASSERT_TRUE(watch_->wait_closed({name + ".prn"}, std::chrono::seconds(60)));
    EXPECT_EQ(read_file((app_->out() / (name + ".prn")).string()),
              filter_listing(name, 1, kNormalLetter, app_->path(name + ".txt")))
        << name;
  }

  std::unique_ptr<PrinterApp> app_;
  std::unique_ptr<OutputWatch> watch_;
};

// Each way IPP holds a job: the job stays pending-held, and says why,
// while another job prints; released, it prints whole, held jobs oldest
// first. A job held until a time prints once that time has come, not
// before.
TEST_F(HoldTest, HeldJobsWaitAndReleasedJobsPrint) {
  struct HoldCase {
    const char* name;
    // Holds jobs `names` by its way; their ids. `due` is set to a hold
    // time, when the way has one.
    std::function<std::vector<int>(const std::vector<std::string>& names,
                                   std::time_t* due)>
        hold;
    std::size_t jobs;
    const char* reason;  // "" when IPP names none
    bool bystander;      // another job prints while they are held
    // Releases them; empty when their time does.
    std::function<void(const std::vector<int>& ids)> release;
  };
  const auto release_each = [&](const std::vector<int>& ids) {
    for (int id : ids)
      EXPECT_EQ(run(operation_test("Release-Job", id)), "");
  };
  const HoldCase cases[] = {
      {"job_hold_until_indefinite",
       [&](const std::vector<std::string>& names, std::time_t*) {
         return std::vector<int>{
             submit(names[0], "  ATTR keyword job-hold-until indefinite\n")};
       },
       1, "job-hold-until-specified", true, release_each},
      {"hold_job_while_paused",
       [&](const std::vector<std::string>& names, std::time_t*) {
         EXPECT_EQ(run(operation_test("Pause-Printer")), "");
         const int id = submit(names[0]);
         EXPECT_EQ(run(job_state_test(id, "3", "")), "");
         EXPECT_EQ(run(operation_test("Hold-Job", id)), "");
         EXPECT_EQ(run(operation_test("Resume-Printer")), "");
         return std::vector<int>{id};
       },
       1, "job-hold-until-specified", true, release_each},
      {"hold_job_behind_a_slow_job",
       [&](const std::vector<std::string>& names, std::time_t*) {
         std::string slow_text;
         while (slow_text.size() < 1000000)
           slow_text += "a line of the slow job\r\n";
         write_file(app_->path("slow.txt").string(), slow_text);
         PipeGate gate(app_->out() / "slow.prn");
         EXPECT_EQ(run(print_job_test("slow", "text/plain",
                                      app_->path("slow.txt"), "", false)),
                   "");
         EXPECT_TRUE(gate.writing(std::chrono::seconds(60)));
         const int id = submit(names[0]);
         EXPECT_EQ(run(job_state_test(id, "3", "")), "");
         EXPECT_EQ(run(operation_test("Hold-Job", id)), "");
         EXPECT_EQ(
             gate.drain(std::chrono::seconds(60)),
             filter_listing("slow", 1, kNormalLetter, app_->path("slow.txt")));
         return std::vector<int>{id};
       },
       1, "job-hold-until-specified", true, release_each},
      {"hold_new_jobs",
       [&](const std::vector<std::string>& names, std::time_t*) {
         EXPECT_EQ(run(operation_test("Hold-New-Jobs")), "");
         std::vector<int> ids;
         for (const std::string& name : names)
           ids.push_back(submit(name));
         return ids;
       },
       3, "", false,
       [&](const std::vector<int>&) {
         EXPECT_EQ(run(operation_test("Release-Held-New-Jobs")), "");
       }},
      {"job_hold_until_time",
       [&](const std::vector<std::string>& names, std::time_t* due) {
         *due = std::time(nullptr) + 3;
         return std::vector<int>{submit(
             names[0],
             "  ATTR dateTime job-hold-until-time " + iso_date(*due) + "\n")};
       },
       1, "job-hold-until-specified", true, nullptr},
  };
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < c.jobs; ++i)
      names.push_back(std::string(c.name) + "_" + std::to_string(i));
    watch_->take_created();
    std::time_t due = 0;
    const std::vector<int> ids = c.hold(names, &due);
    // Held, so long as the answer came before a hold time.
    const auto expect_held = [&] {
      for (int id : ids) {
        const std::string said = run(job_state_test(id, "4", c.reason));
        if (!due || std::time(nullptr) < due) {
          EXPECT_EQ(said, "") << "job " << id;
        }
      }
    };
    expect_held();
    if (c.bystander) {
      const std::string name = std::string(c.name) + "_bystander";
      expect_printed(name, submit(name));
      expect_held();
    }
    if (c.release)
      c.release(ids);
    for (std::size_t i = 0; i < ids.size(); ++i)
      expect_printed(names[i], ids[i]);
    std::vector<std::string> files, held_files;
    for (const std::string& name : names)
      files.push_back(name + ".prn");
    for (const std::string& file : watch_->take_created())
      if (std::find(files.begin(), files.end(), file) != files.end())
        held_files.push_back(file);
    EXPECT_EQ(held_files, files) << "printed oldest first";
    for (int id : ids)
      EXPECT_GE(processing_time(*app_, id), due) << "job " << id;
  }
}

}  // namespace
}  // namespace zep::testing
