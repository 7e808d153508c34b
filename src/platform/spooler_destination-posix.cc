// The print spooler: the run as one raw job to a CUPS queue, through
// libcups, which tells the job's id, cancels it cleanly and gives the
// scheduler's own reason when something fails.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/cups_library-posix.h"
#include "platform/platform-posix.h"
#include "platform/spooler_job_title.h"
#include "platform/spooler_queue.h"
#include "util/console_safe.h"

namespace zep::os {
namespace {

const char kOtherwise[] = "set ZEP_PRINTER to a device, a file or |COMMAND";

// libcups waits on a scheduler for as long as it keeps the connection
// open. Here every wait is bounded, and watches the stop: libcups asks
// keep_waiting after each quiet fifth of a second, and a run of such calls
// with no progress between them is a scheduler that has stopped answering.
class SchedulerWatch {
 public:
  static constexpr double kQuietSeconds = 0.2;
  static constexpr int kAnswerSeconds = 10;  // for the queue and the job
  static constexpr int kProgressSeconds = 30;  // for the document

  // The document's bound: ZEP_CUPS_TIMEOUT seconds (1 to 86400) when set
  // so, else kProgressSeconds.
  static int progress_seconds() {
    const char* set = std::getenv("ZEP_CUPS_TIMEOUT");
    int seconds = 0;
    if (set) {
      const char* end = set + std::strlen(set);
      auto [stop, error] = std::from_chars(set, end, seconds);
      if (error == std::errc() && stop == end && seconds >= 1 &&
          seconds <= 86400)
        return seconds;
    }
    return kProgressSeconds;
  }

  explicit SchedulerWatch(const StopRequest& stop) : stop_(stop) {}

  // From now on, give up after `seconds` without progress; while
  // `cancelling`, a pending stop is no reason to give up.
  void limit(int seconds, bool cancelling = false) {
    limit_ = seconds;
    cancelling_ = cancelling;
    quiet_since_ = {};
    told_ = false;
  }
  // The same for the document, whose progress the writer tells: a piece
  // of it taken. A gap between two calls says nothing then, since a loaded
  // machine makes gaps of its own while the scheduler takes nothing.
  void limit_told(int seconds) {
    limit(seconds);
    told_ = true;
    quiet_since_ = Clock::now();
  }
  void progressed() { quiet_since_ = Clock::now(); }
  bool stopped() const { return stopped_; }
  bool gave_up() const { return gave_up_; }

  static int keep_waiting(http_t*, void* watch) {
    return static_cast<SchedulerWatch*>(watch)->keep_waiting();
  }

 private:
  using Clock = std::chrono::steady_clock;

  int keep_waiting() {
    if (stop_.pending() && !cancelling_) {
      stopped_ = true;
      return 0;
    }
    const Clock::time_point now = Clock::now();
    const auto quiet = std::chrono::duration<double>(kQuietSeconds);
    // A call long after the last one means progress came between them.
    if (!told_ &&
        (quiet_since_ == Clock::time_point{} || now - last_call_ > 3 * quiet))
      quiet_since_ = now - std::chrono::duration_cast<Clock::duration>(quiet);
    last_call_ = now;
    if (now - quiet_since_ >= std::chrono::seconds(limit_)) {
      gave_up_ = true;
      return 0;
    }
    return 1;
  }

  const StopRequest& stop_;
  int limit_ = kAnswerSeconds;
  bool cancelling_ = false;
  bool told_ = false;
  Clock::time_point quiet_since_{}, last_call_{};
  bool stopped_ = false, gave_up_ = false;
};

// Whether the scheduler that libcups would use answers at all. When it does
// not, CUPS says only that the queue does not exist.
bool scheduler_answers(const CupsLibrary& cups) {
  http_t* http =
      cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC,
                        cups.cupsEncryption(), 1, 5000, nullptr);
  if (http == nullptr)
    return false;
  cups.httpClose(http);
  return true;
}

// "host:port", or the path of a local socket.
std::string scheduler_address(const CupsLibrary& cups) {
  std::string server = console_safe(cups.cupsServer());
  // Appended in two steps: g++ 12 at -O3 sees an overlap in ":" + a
  // temporary that is not there (-Wrestrict).
  if (!server.starts_with('/')) {
    server += ':';
    server += std::to_string(cups.ippPort());
  }
  return server;
}

Status unreachable(const CupsLibrary& cups) {
  return Status::error("the print service at " + scheduler_address(cups) +
                       " cannot be reached; start CUPS or check "
                       "CUPS_SERVER, or " +
                       kOtherwise);
}

// What went wrong, as the scheduler said it, with what a user can do.
Status spooler_failure(const CupsLibrary& cups, const std::string& queue) {
  std::string reason = cups.cupsLastErrorString();
  if (reason.ends_with('.'))
    reason.pop_back();
  if (cups.cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ||
      !scheduler_answers(cups))
    return unreachable(cups);
  std::string which = queue.empty() ? "the default queue" : "queue " + queue;
  return Status::error(which + ": " + reason +
                       "; check it with lpstat -p, or " + kOtherwise);
}

class SpoolerDestination : public CancelledOnInterrupt {
 public:
  SpoolerDestination(std::string title, const StopRequest& stop)
      : title_(std::move(title)), stop_(stop), watch_(stop) {}
  ~SpoolerDestination() override {
    if (job_ > 0)
      cancel(0);
    if (dest_ != nullptr)
      cups_->cupsFreeDests(1, dest_);
    if (http_ != nullptr)
      cups_->httpClose(http_);
  }
  SpoolerDestination(const SpoolerDestination&) = delete;
  SpoolerDestination& operator=(const SpoolerDestination&) = delete;

  // The queue as lp chooses it: LPDEST, then PRINTER, then the user's and
  // the system's default.
  Status open() override {
    std::string why;
    cups_ = load_cups_library(&why);
    if (cups_ == nullptr)
      return Status::error("the CUPS library cannot be loaded (" + why +
                           "); install libcups2, or " + kOtherwise);
    http_ = cups_->httpConnect2(cups_->cupsServer(), cups_->ippPort(), nullptr,
                                AF_UNSPEC, cups_->cupsEncryption(), 1,
                                SchedulerWatch::kAnswerSeconds * 1000, nullptr);
    if (http_ == nullptr)
      return stop_.pending() ? Status::interrupted(stop_.signal())
                             : unreachable(*cups_);
    cups_->httpSetTimeout(http_, SchedulerWatch::kQuietSeconds,
                          SchedulerWatch::keep_waiting, &watch_);
    dest_ = cups_->cupsGetNamedDest(http_, nullptr, nullptr);
    if (dest_ == nullptr)
      return failure(named_queue());
    queue_ = dest_->name;
    job_ = cups_->cupsCreateJob(http_, dest_->name, title_.c_str(),
                                dest_->num_options, dest_->options);
    if (job_ == 0)
      return failure(console_safe(queue_));
    if (cups_->cupsStartDocument(http_, dest_->name, job_, title_.c_str(),
                                 CUPS_FORMAT_RAW,
                                 1) != HTTP_STATUS_CONTINUE) {
      Status failed = failure(console_safe(queue_));
      cancel(0);
      return failed;
    }
    document_started_ = true;
    watch_.limit_told(SchedulerWatch::progress_seconds());
    return {};
  }

  // In pieces, each one taken being progress.
  Status write(const char* data, std::size_t size) override {
    constexpr std::size_t kPiece = 64 * 1024;
    for (std::size_t at = 0; at < size; at += kPiece) {
      const std::size_t piece = std::min(kPiece, size - at);
      if (cups_->cupsWriteRequestData(http_, data + at, piece) !=
          HTTP_STATUS_CONTINUE)
        return failure(console_safe(queue_));
      watch_.progressed();
    }
    return {};
  }

  Status close() override {
    if (job_ <= 0)
      return {};
    ipp_status_t status = cups_->cupsFinishDocument(http_, queue_.c_str());
    if (status > IPP_STATUS_OK_CONFLICTING) {
      Status failed = failure(console_safe(queue_));
      cancel(0);
      return failed;
    }
    done_ = spooler_completion_note(console_safe(queue_), static_cast<long>(job_));
    job_ = 0;
    return {};
  }

  std::string completion_note() const override { return done_; }

  // The job is taken out of the queue whole: nothing of it prints, and
  // nothing is left waiting as "incoming". A scheduler that has stopped
  // answering is not waited for: the connection closed in the middle of
  // the document leaves it nothing whole to print when it comes back.
  void cancel(int) override {
    if (job_ <= 0)
      return;
    int job = job_;
    job_ = 0;
    if (watch_.gave_up())
      return;
    // A stop that came while the scheduler was quiet gives it one more
    // quiet spell, not a second.
    watch_.limit(watch_.stopped() ? 0 : 1, true);
    cups_->cupsCancelJob2(http_, queue_.c_str(), job, 0);
  }

 private:

  // What a failed call means: a stop, a scheduler that stopped answering,
  // or what the scheduler said.
  Status failure(const std::string& queue) const {
    if (watch_.stopped() || stop_.pending())
      return Status::interrupted(stop_.signal());
    if (watch_.gave_up() && document_started_)
      return Status::error("the print service at " +
                           scheduler_address(*cups_) + " took nothing for " +
                           std::to_string(SchedulerWatch::progress_seconds()) +
                           " seconds; the job was cancelled");
    if (watch_.gave_up())
      return not_answering();
    return spooler_failure(*cups_, queue);
  }

  Status not_answering() const {
    return Status::error("the print service at " + scheduler_address(*cups_) +
                         " did not answer within " +
                         std::to_string(SchedulerWatch::kAnswerSeconds) +
                         " seconds; start CUPS or check CUPS_SERVER, or " +
                         kOtherwise);
  }

  // The queue the environment names, for a message when it cannot be had.
  static std::string named_queue() {
    for (std::string_view name : kQueueVariables) {
      const char* value = std::getenv(std::string(name).c_str());
      if (value && *value)
        return console_safe(value);
    }
    return "";
  }

  std::string title_;
  const StopRequest& stop_;
  SchedulerWatch watch_;
  const CupsLibrary* cups_ = nullptr;  // set by open()
  http_t* http_ = nullptr;
  cups_dest_t* dest_ = nullptr;
  std::string queue_;
  int job_ = 0;
  bool document_started_ = false;
  std::string done_;
};

}  // namespace

std::unique_ptr<PrinterDestination> make_spooler_destination(
    const std::vector<std::string>& files, const StopRequest& stop) {
  return std::make_unique<SpoolerDestination>(spooler_job_title(files), stop);
}

}  // namespace zep::os
