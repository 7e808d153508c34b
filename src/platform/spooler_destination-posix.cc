// The print spooler: the run as one raw job to a CUPS queue, through
// libcups, which tells the job's id, cancels it cleanly and gives the
// scheduler's own reason when something fails.

#include <cstdlib>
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

// What went wrong, as the scheduler said it, with what a user can do.
Status spooler_failure(const CupsLibrary& cups, const std::string& queue) {
  std::string reason = cups.cupsLastErrorString();
  if (reason.ends_with('.'))
    reason.pop_back();
  if (cups.cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ||
      !scheduler_answers(cups))
    return Status::error("the print service at " + scheduler_address(cups) +
                         " cannot be reached; start CUPS or check "
                         "CUPS_SERVER, or " +
                         kOtherwise);
  std::string which = queue.empty() ? "the default queue" : "queue " + queue;
  return Status::error(which + ": " + reason +
                       "; check it with lpstat -p, or " + kOtherwise);
}

class SpoolerDestination : public CancelledOnInterrupt {
 public:
  explicit SpoolerDestination(std::string title) : title_(std::move(title)) {}
  ~SpoolerDestination() override {
    if (job_ > 0)
      cancel(0);
    if (dest_ != nullptr)
      cups_->cupsFreeDests(1, dest_);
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
    dest_ = cups_->cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (dest_ == nullptr)
      return spooler_failure(*cups_, named_queue());
    queue_ = dest_->name;
    job_ = cups_->cupsCreateJob(CUPS_HTTP_DEFAULT, dest_->name, title_.c_str(),
                                dest_->num_options, dest_->options);
    if (job_ == 0)
      return spooler_failure(*cups_, console_safe(queue_));
    if (cups_->cupsStartDocument(CUPS_HTTP_DEFAULT, dest_->name, job_,
                                 title_.c_str(), CUPS_FORMAT_RAW,
                                 1) != HTTP_STATUS_CONTINUE) {
      Status failure = spooler_failure(*cups_, console_safe(queue_));
      cancel(0);
      return failure;
    }
    return {};
  }

  Status write(const char* data, std::size_t size) override {
    if (cups_->cupsWriteRequestData(CUPS_HTTP_DEFAULT, data, size) !=
        HTTP_STATUS_CONTINUE)
      return spooler_failure(*cups_, console_safe(queue_));
    return {};
  }

  Status close() override {
    if (job_ <= 0)
      return {};
    ipp_status_t status =
        cups_->cupsFinishDocument(CUPS_HTTP_DEFAULT, queue_.c_str());
    if (status > IPP_STATUS_OK_CONFLICTING) {
      Status failure = spooler_failure(*cups_, console_safe(queue_));
      cancel(0);
      return failure;
    }
    done_ = spooler_completion_note(console_safe(queue_), static_cast<long>(job_));
    job_ = 0;
    return {};
  }

  std::string completion_note() const override { return done_; }

  // The job is taken out of the queue whole: nothing of it prints, and
  // nothing is left waiting as "incoming".
  void cancel(int) override {
    if (job_ <= 0)
      return;
    int job = job_;
    job_ = 0;
    cups_->cupsCancelJob2(CUPS_HTTP_DEFAULT, queue_.c_str(), job, 0);
  }

 private:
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
  const CupsLibrary* cups_ = nullptr;  // set by open()
  cups_dest_t* dest_ = nullptr;
  std::string queue_;
  int job_ = 0;
  std::string done_;
};

}  // namespace

std::unique_ptr<PrinterDestination> make_spooler_destination(
    const std::vector<std::string>& files, const StopRequest&) {
  return std::make_unique<SpoolerDestination>(spooler_job_title(files));
}

}  // namespace zep::os
