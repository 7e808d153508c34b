// The spooler destination against a real CUPS scheduler: a private cupsd on
// 127.0.0.1 with its own directories, and a raw queue whose socket device is
// a listener in this process that keeps what each connection delivers.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "e2e/cups_fixtures.h"
#include "e2e/fitted_cases.h"
#include "e2e/zep_fixture.h"

namespace zep::testing {
namespace {

// A scheduler that takes the connection and never answers: zep says so
// within its bound, for the default queue or a named one, and an interrupt
// ends the wait at once.
TEST_F(ZepTest, ASchedulerThatNeverAnswersIsGivenUpOn) {
  int port = 0;
  int fd = bound_socket(&port);
  ASSERT_EQ(listen(fd, 8), 0);
  const std::string server = "127.0.0.1:" + std::to_string(port);
  env_.erase("ZEP_PRINTER");
  env_["CUPS_SERVER"] = server;
  env_["HOME"] = path("");
  using Clock = std::chrono::steady_clock;
  for (const char* queue : {"", "q"}) {
    SCOPED_TRACE(queue);
    if (*queue)
      env_["PRINTER"] = queue;
    const Clock::time_point started = Clock::now();
    RunResult r = zep({"a.txt"});
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(15));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot open printer: the print service at " + server +
                         " did not answer within 10 seconds; start CUPS or "
                         "check CUPS_SERVER, or set ZEP_PRINTER to a device, "
                         "a file or |COMMAND\n");
  }
  RunningZep running = start_zep({"a.txt"}, env_, dir_.string());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const Clock::time_point sent = Clock::now();
  kill(running.pid, SIGINT);
  RunResult r = finish_zep(running);
  EXPECT_LT(Clock::now() - sent, std::chrono::milliseconds(1500));
  EXPECT_EQ(r.status, 128 + SIGINT);
  EXPECT_EQ(r.err, "");
  close(fd);
}

// A scheduler that stops answering in the middle of a job (cupsd stopped):
// after ZEP_CUPS_TIMEOUT (30) seconds without progress zep gives up and
// says so; an interrupt ends the run at once. Each case has a scheduler of
// its own, so that the job left behind troubles no other test.
class StoppedSchedulerTest : public ZepTest {
 protected:
  void SetUp() override {
    ZepTest::SetUp();
    if (!fs::exists(kCupsd) || !fs::exists(kSocketBackend))
      GTEST_SKIP() << "needs cupsd and the socket backend";
    listener_ = std::make_unique<JobListener>();
    cupsd_ = std::make_unique<PrivateCupsd>(
        fs::temp_directory_path() /
        ("zep_cupsd_stopped_" + std::to_string(getpid())));
    ASSERT_TRUE(cupsd_->add_queue("zepraw", listener_->port()));
    env_.erase("ZEP_PRINTER");
    env_["CUPS_SERVER"] = cupsd_->server();
    env_["PRINTER"] = "zepraw";
    env_["HOME"] = path("");
    ASSERT_EQ(mkfifo(path("in.fifo").c_str(), 0600), 0);
    signal(SIGPIPE, SIG_IGN);
  }
  void TearDown() override {
    if (cupsd_)
      kill(cupsd_->pid(), SIGCONT);
    if (feeder_.joinable())
      feeder_.join();
    cupsd_.reset();
    listener_.reset();
    ZepTest::TearDown();
  }

  // zep listing the FIFO, which is fed until zep stops reading it; the
  // scheduler is stopped once the document is arriving in its spool.
  RunningZep start_and_stop_the_scheduler() {
    RunningZep running = start_zep({"in.fifo"}, env_, dir_.string());
    feeder_ = std::thread([this] {
      int fd = open(path("in.fifo").c_str(), O_WRONLY);
      const std::string line = std::string(1 << 16, 'x') + "\n";
      while (fd >= 0 && write(fd, line.data(), line.size()) > 0) {
      }
      close(fd);
    });
    const fs::path document = cupsd_->root() / "spool/d00001-001";
    for (int i = 0; i < 1000; ++i) {
      std::error_code error;
      if (fs::file_size(document, error) > 0 && !error)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(cupsd_->pid(), SIGSTOP);
    return running;
  }

  std::unique_ptr<JobListener> listener_;
  std::unique_ptr<PrivateCupsd> cupsd_;
  std::thread feeder_;
};

// The bound is ZEP_CUPS_TIMEOUT seconds, 30 unless set: 2 here, so that
// the test does not wait out the default.
TEST_F(StoppedSchedulerTest, SecondsWithoutProgressEndTheJob) {
  using Clock = std::chrono::steady_clock;
  env_["ZEP_CUPS_TIMEOUT"] = "2";
  RunningZep running = start_and_stop_the_scheduler();
  const Clock::time_point stopped = Clock::now();
  RunResult r = finish_zep(running);
  EXPECT_GE(Clock::now() - stopped, std::chrono::seconds(1));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Cannot write to printer: the print service at " +
                       cupsd_->server() +
                       " took nothing for 2 seconds; the job was "
                       "cancelled\n");
}

TEST_F(StoppedSchedulerTest, AnInterruptEndsTheWaitAtOnce) {
  using Clock = std::chrono::steady_clock;
  RunningZep running = start_and_stop_the_scheduler();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const Clock::time_point sent = Clock::now();
  kill(running.pid, SIGINT);
  RunResult r = finish_zep(running);
  EXPECT_LT(Clock::now() - sent, std::chrono::milliseconds(1500));
  EXPECT_EQ(r.status, 128 + SIGINT);
  EXPECT_EQ(r.err, "");
}

class CupsTest : public ZepTest {
 protected:
  static void SetUpTestSuite() {
    if (!fs::exists(kCupsd) || !fs::exists(kSocketBackend))
      return;
    listener_ = new JobListener;
    cupsd_ = new PrivateCupsd(fs::temp_directory_path() /
                              ("zep_cupsd_" + std::to_string(getpid())));
    queue_ready_ = cupsd_->add_queue("zepraw", listener_->port());
  }
  static void TearDownTestSuite() {
    delete cupsd_;
    delete listener_;
    cupsd_ = nullptr;
    listener_ = nullptr;
  }
  void SetUp() override {
    ZepTest::SetUp();
    if (!cupsd_)
      GTEST_SKIP() << "needs cupsd and the socket backend (apt-get install "
                      "cups-daemon cups cups-client)";
    ASSERT_TRUE(queue_ready_) << read_file(
        (cupsd_->root() / "log/error_log").string());
    env_.erase("ZEP_PRINTER");
    env_["CUPS_SERVER"] = cupsd_->server();
    env_["HOME"] = path("");
    env_["LC_ALL"] = "C";
  }

  // What the file destination gives for the same run.
  std::string by_file(const std::vector<std::string>& args) {
    std::map<std::string, std::string> env = env_;
    env["ZEP_PRINTER"] = path("reference.prn");
    EXPECT_EQ(run_zep(args, env, dir_.string()).status, 0);
    return read_file(path("reference.prn"));
  }

  static inline JobListener* listener_ = nullptr;
  static inline PrivateCupsd* cupsd_ = nullptr;
  static inline bool queue_ready_ = false;
};

struct SpoolerCase {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // on top of the fixture's
  int status;
  std::string err;
  bool delivered;           // one job, byte for byte as the file gets it
  std::string title = "";  // the job's name, when delivered
};

TEST_F(CupsTest, ListingsThroughTheSpooler) {
  const std::string unreachable = "127.0.0.1:" + std::to_string(closed_port());
  const std::string advice =
      "; check it with lpstat -p, or set ZEP_PRINTER to a device, a file or "
      "|COMMAND\n";
  const SpoolerCase cases[] = {
      {"headers_and_numbers", {"130.txt", "-h", "-n"}, {{"PRINTER", "zepraw"}},
       0, "", true, "130.txt"},
      {"two_files_one_job", {"a.txt", "b.txt"}, {{"PRINTER", "zepraw"}}, 0, "",
       true, "a.txt, ..."},
      {"lpdest_before_printer", {"a.txt", "-q"},
       {{"LPDEST", "zepraw"}, {"PRINTER", "nosuch"}}, 0, "", true, "a.txt"},
      {"unknown_queue", {"a.txt"}, {{"PRINTER", "nosuch"}}, 1,
       "Cannot open printer: queue nosuch: PRINTER environment variable names "
       "default destination that does not exist" + advice,
       false},
      {"no_scheduler", {"a.txt"},
       {{"PRINTER", "zepraw"}, {"CUPS_SERVER", unreachable}}, 1,
       "Cannot open printer: the print service at " + unreachable +
           " cannot be reached; start CUPS or check CUPS_SERVER, or set "
           "ZEP_PRINTER to a device, a file or |COMMAND\n",
       false},
  };
  std::size_t expected_jobs = 0;
  for (const SpoolerCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> env = env_;
    for (const auto& [key, value] : c.env)
      env[key] = value;
    std::string reference = c.delivered ? by_file(c.args) : "";
    RunResult r = run_zep(c.args, env, dir_.string());
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.out.starts_with(kBanner)) << r.out;
    if (c.delivered) {
      EXPECT_EQ(r.err, c.err);
      ++expected_jobs;
      // Which queue and job took the listing, in lp's words, last.
      EXPECT_TRUE(r.out.ends_with(" Done.\nrequest id is zepraw-" +
                                  std::to_string(expected_jobs) +
                                  " (1 file(s))\n"))
          << r.out;
      std::vector<std::string> jobs =
          listener_->jobs(expected_jobs, std::chrono::seconds(60));
      ASSERT_EQ(jobs.size(), expected_jobs);
      EXPECT_EQ(jobs.back(), reference);
      // The job's name, as IPP encodes it (name, value length, value) in
      // the job's control file, which cupsd saves in its own time.
      std::string title = std::string("job-name") +
                          char(c.title.size() >> 8) + char(c.title.size()) +
                          c.title;
      bool titled = false;
      for (int i = 0; i < 100 && !titled; ++i) {
        titled = cupsd_->control_file(static_cast<int>(expected_jobs))
                     .find(title) != std::string::npos;
        if (!titled)
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      EXPECT_TRUE(titled) << c.title;
    } else {
      EXPECT_EQ(r.err, c.err);
      EXPECT_EQ(r.out, kBanner);
    }
  }
  // Nothing from the failed runs reached the printer.
  EXPECT_EQ(listener_->jobs(expected_jobs + 1, std::chrono::seconds(2)).size(),
            expected_jobs);
}

// zep.exe under Wine, printing to the Windows default printer: Wine's
// spooler hands the RAW job to CUPS, and it must arrive byte for byte as
// the Linux build writes it. The Windows build is made apart; scripts/test
// names it in ZEP_WINDOWS_EXE.
TEST_F(CupsTest, RawJobFromZepExeUnderWine) {
  const char* exe = std::getenv("ZEP_WINDOWS_EXE");
  if (exe == nullptr || *exe == '\0')
    GTEST_SKIP() << "set ZEP_WINDOWS_EXE to a built zep.exe";
  std::string reference = by_file({"130.txt", "-h", "-n"});
  std::string line =
      "cd '" + dir_.string() + "' && CUPS_SERVER=" + cupsd_->server() +
      " PRINTER=zepraw TZ=UTC "
      "SOURCE_DATE_EPOCH=" +
      kEpoch + " " + ZEP_WINE_RUN + " '" + exe + "' 130.txt -h -n 2>&1";
  // Wine reads the scheduler's queues when a program loads its spooler,
  // and has been seen to miss a queue made a moment before on a loaded
  // machine: a few tries, a second apart, before the job must go through.
  int status = -1;
  std::string out;
  for (int attempt = 0; attempt < 5; ++attempt) {
    out = command_output(line, &status);
    if (out.find("Invalid printer name") == std::string::npos)
      break;
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(out.ends_with(" Done.\r\nrequest id is zepraw-1 (1 file(s))\r\n"))
      << out;
  std::vector<std::string> jobs = listener_->jobs(1, std::chrono::seconds(60));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0], reference);
}

TEST_F(CupsTest, AnInterruptedJobLeavesNothingInTheQueue) {
  std::string text;
  for (int i = 0; text.size() < (60 << 20); ++i)
    text += "line " + std::to_string(i) + "\r\n";
  write_file(path("big.txt"), text);
  std::map<std::string, std::string> env = env_;
  env["PRINTER"] = "zepraw";
  std::size_t jobs_before = listener_->jobs(0, std::chrono::seconds(0)).size();
  RunningZep running = start_zep({"big.txt"}, env, dir_.string());
  // The job exists, its document still coming.
  int status = 0;
  for (int i = 0; i < 100; ++i) {
    if (!cupsd_->client("lpstat -W not-completed -o zepraw", &status).empty())
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(running.pid, SIGINT);
  RunResult r = finish_zep(running);
  EXPECT_EQ(r.status, 128 + SIGINT);
  EXPECT_EQ(r.err, "");
  std::string left;
  for (int i = 0; i < 100; ++i) {
    left = cupsd_->client("lpstat -W not-completed -o zepraw", &status);
    if (left.empty())
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(left, "") << "a job is left in the queue";
  EXPECT_EQ(listener_->jobs(jobs_before + 1, std::chrono::seconds(2)).size(),
            jobs_before)
      << "nothing of it printed";
}

#ifdef ZEP_FILTER_BINARY
// A text queue made from the ZEP PPD, on a scheduler whose ServerBin is the
// system's but for a filter directory that holds zep-filter alone. cupsd
// runs a filter only from a root-owned directory that no one else can
// write to, and says only "No such file or directory" otherwise.
class TextQueueTest : public ZepTest {
 protected:
  static void SetUpTestSuite() {
    if (!fs::exists(kCupsd) || !fs::exists(kSocketBackend) || geteuid() != 0)
      return;
    const std::string id = std::to_string(getpid());
    server_bin_ = fs::temp_directory_path() / ("zep_serverbin_" + id);
    fs::remove_all(server_bin_);
    fs::create_directories(server_bin_ / "filter");
    for (const char* sub : {"backend", "daemon", "cgi-bin", "monitor",
                            "notifier"})
      fs::create_directory_symlink(fs::path("/usr/lib/cups") / sub,
                                   server_bin_ / sub);
    fs::copy_file(ZEP_FILTER_BINARY, server_bin_ / "filter/zep-filter");
    for (const fs::path& p : {server_bin_, server_bin_ / "filter",
                              server_bin_ / "filter/zep-filter"})
      fs::permissions(p, fs::perms(0755));
    listener_ = new JobListener;
    cupsd_ = new PrivateCupsd(
        fs::temp_directory_path() / ("zep_cupsd_text_" + id),
        server_bin_.string(),
        "SetEnv SOURCE_DATE_EPOCH " + kEpoch + "\nSetEnv TZ UTC\n");
    ready_ = cupsd_->add_queue("zeptext", listener_->port(),
                               ZEP_PPD_DIR "/zep-fx850.ppd") &&
             cupsd_->add_queue("zeplq", listener_->port(),
                               ZEP_PPD_DIR "/zep-escp2-24.ppd");
  }
  static void TearDownTestSuite() {
    delete cupsd_;
    delete listener_;
    cupsd_ = nullptr;
    listener_ = nullptr;
    fs::remove_all(server_bin_);
  }
  void SetUp() override {
    ZepTest::SetUp();
    if (!cupsd_)
      GTEST_SKIP() << "needs root, cupsd and the socket backend";
    ASSERT_TRUE(ready_) << read_file(
        (cupsd_->root() / "log/error_log").string());
  }

  // lp run in the scratch directory against the private scheduler.
  std::string lp(const std::string& arguments, int* status,
                 const std::string& queue = "zeptext") {
    return cupsd_->client("sh -c 'cd " + dir_.string() + " && lp -d " + queue +
                              " " + arguments + "'",
                          status);
  }


  static inline fs::path server_bin_;
  static inline JobListener* listener_ = nullptr;
  static inline PrivateCupsd* cupsd_ = nullptr;
  static inline bool ready_ = false;
  static inline std::size_t jobs_ = 0;
};

struct TextJobCase {
  const char* name;
  std::string lp_arguments;
  std::string expected;
};

TEST_F(TextQueueTest, AnyTextJobPrintsAsZepsListing) {
  write_file(path("u.txt"), "caf\xc3\xa9 cr\xc3\xa8me \xe2\x80\x93 5 \xe2\x82\xac\r\n");
  const std::string a = filter_listing({"a.txt"});
  const TextJobCase cases[] = {
      {"defaults", "130.txt", filter_listing({"130.txt"})},
      {"headers_and_numbers",
       "-o PageHeaders=True -o LineNumbers=True -o Overflow=Pieces 130.txt",
       filter_listing({"130.txt", "-h", "-n"})},
      {"nlq_last_page_left_in", "-o PrintQuality=NLQ -o LeaveLastPage=True a.txt",
       filter_listing({"a.txt", "-q", "-l"})},
      {"copies", "-n 2 a.txt", a + a},
      // CUPS makes print-quality cupsPrintQuality: 4 and 5 are NLQ.
      {"print_quality_high", "-o print-quality=5 a.txt",
       filter_listing({"a.txt", "-q"})},
      {"print_quality_normal", "-o print-quality=4 a.txt",
       filter_listing({"a.txt", "-q"})},
      {"print_quality_draft", "-o print-quality=3 a.txt", a},
      {"utf8_as_pc437", "u.txt",
       kInitialize + kSetup + "\x1bt\x01\x1b" "6" +
           "caf\x82 cr\x8ame - 5 EUR\n" + kReset +
           "\f"},
  };
  for (const TextJobCase& c : cases) {
    SCOPED_TRACE(c.name);
    int status = 0;
    std::string said = lp(c.lp_arguments, &status);
    ASSERT_EQ(status, 0) << said;
    std::vector<std::string> jobs =
        listener_->jobs(++jobs_, std::chrono::seconds(60));
    ASSERT_EQ(jobs.size(), jobs_)
        << read_file((cupsd_->root() / "log/error_log").string());
    EXPECT_EQ(jobs.back(), c.expected);
  }
}

// The driver's listing through the queue: the same table as the filter's
// own test, the options as lp gives them.
TEST_F(TextQueueTest, FitsTheListingToThePaper) {
  for (const FittedCase& c : fitted_cases()) {
    SCOPED_TRACE(c.name);
    write_file(path("doc.txt"), c.text);
    std::string options;
    std::istringstream words(c.options);
    for (std::string word; words >> word;)
      options += " -o " + word;
    int status = 0;
    std::string said = lp("-t " + kTitle + options + " doc.txt", &status);
    ASSERT_EQ(status, 0) << said;
    std::vector<std::string> jobs =
        listener_->jobs(++jobs_, std::chrono::seconds(60));
    ASSERT_EQ(jobs.size(), jobs_)
        << read_file((cupsd_->root() / "log/error_log").string());
    EXPECT_EQ(jobs.back(), c.expected);
  }
}

// A 24-pin LQ printer takes the listing's codes as the FX-850 does: its
// letter quality is ESC x 1 too, and ESC C sets its form in lines.
TEST_F(TextQueueTest, TheTwentyFourPinQueuePrintsTheSameListing) {
  const TextJobCase cases[] = {
      {"draft", "130.txt", filter_listing({"130.txt"})},
      {"letter_quality_numbered", "-o PrintQuality=NLQ -o LineNumbers=True a.txt",
       filter_listing({"a.txt", "-q", "-n"})},
  };
  for (const TextJobCase& c : cases) {
    SCOPED_TRACE(c.name);
    int status = 0;
    std::string said = lp(c.lp_arguments, &status, "zeplq");
    ASSERT_EQ(status, 0) << said;
    std::vector<std::string> jobs =
        listener_->jobs(++jobs_, std::chrono::seconds(60));
    ASSERT_EQ(jobs.size(), jobs_)
        << read_file((cupsd_->root() / "log/error_log").string());
    EXPECT_EQ(jobs.back(), c.expected);
  }
}

TEST_F(TextQueueTest, AJobThatIsNotTextIsRefused) {
  write_file(path("doc.pdf"), "%PDF-1.4\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n");
  int status = 0;
  std::string said = lp("doc.pdf", &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(said.find("Unsupported document-format"), std::string::npos)
      << said;
}
#endif

}  // namespace
}  // namespace zep::testing
