#include "printer_app/job_dispatcher.h"

#include <cstring>
#include <vector>

namespace zep {
namespace {

// Job threads that ran a callback of ours and have not ended yet.
std::atomic<int> live_job_threads{0};

struct JobThreadEnd {
  JobThreadEnd() { ++live_job_threads; }
  ~JobThreadEnd() { --live_job_threads; }
};

// After a job ends, the thread that printed it still checks the queue;
// a job released before that check could be started twice.
constexpr auto kSettleTime = std::chrono::milliseconds(30);

// PWG and Apple raster are printed as they arrive, on the client's
// thread; a job made by Create-Job has no format until its document.
bool spooled(const char* format) {
  return format && std::strcmp(format, "image/pwg-raster") != 0 &&
         std::strcmp(format, "image/urf") != 0;
}

struct JobView {
  pappl_job_t* job;
  int id;
  ipp_jstate_t state;
  bool document_arrived;
  bool held_by_client;
  bool spooled;  // its format known, and not one PAPPL streams
};

void collect_job(pappl_job_t* job, void* data) {
  auto* jobs = static_cast<std::vector<JobView>*>(data);
  const pappl_jreason_t reasons = papplJobGetReasons(job);
  jobs->push_back({job, papplJobGetID(job), papplJobGetState(job),
                   papplJobGetFilename(job) != nullptr,
                   (reasons & PAPPL_JREASON_JOB_HOLD_UNTIL_SPECIFIED) != 0,
                   spooled(papplJobGetFormat(job))});
}

void collect_printer(pappl_printer_t* printer, void* data) {
  static_cast<std::vector<pappl_printer_t*>*>(data)->push_back(printer);
}

}  // namespace

void JobDispatcher::note_job_thread() {
  thread_local JobThreadEnd end;
  (void)end;
}

JobDispatcher::JobDispatcher(pappl_system_t* system) : system_(system) {
  papplSystemSetEventCallback(system, on_event, this);
  thread_ = std::thread([this] { run(); });
}

JobDispatcher::~JobDispatcher() {
  papplSystemSetEventCallback(system_, nullptr, nullptr);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void JobDispatcher::on_event(pappl_system_t*, pappl_printer_t*, pappl_job_t*,
                             pappl_event_t, void* data) {
  auto* self = static_cast<JobDispatcher*>(data);
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->woken_ = true;
  }
  self->wake_.notify_one();
}

void JobDispatcher::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, std::chrono::milliseconds(50),
                   [this] { return woken_ || stopping_; });
    woken_ = false;
    if (stopping_ || !papplSystemIsRunning(system_))
      continue;
    lock.unlock();
    std::vector<pappl_printer_t*> printers;
    papplSystemIteratePrinters(system_, collect_printer, &printers);
    for (pappl_printer_t* printer : printers)
      step(printer);
    lock.lock();
  }
}

void JobDispatcher::step(pappl_printer_t* printer) {
  std::vector<JobView> jobs;
  papplPrinterIterateActiveJobs(printer, collect_job, &jobs, 1, 0);
  const auto now = std::chrono::steady_clock::now();
  auto& settled_after = settled_after_[papplPrinterGetID(printer)];

  // Jobs to keep in order are those spooled, or known to be spooled by
  // their format; a job a client holds is the client's to release.
  bool busy = false, ordered = false, ours = false;
  for (const JobView& job : jobs) {
    busy |= job.state == IPP_JSTATE_PENDING ||
            job.state == IPP_JSTATE_PROCESSING;
    ordered |= job.spooled && !job.held_by_client;
    ours |= !job.held_by_client;
  }
  const bool holding = papplPrinterIsHoldingNewJobs(printer);
  if (ordered && !holding)
    papplPrinterHoldNewJobs(printer);
  if (busy) {
    settled_after = now + kSettleTime;
    return;
  }
  if (live_job_threads > 0 || now < settled_after)
    return;
  // The oldest job in whole: PAPPL lists its active jobs newest first.
  const JobView* oldest = nullptr;
  for (const JobView& job : jobs)
    if (job.state == IPP_JSTATE_HELD && job.document_arrived &&
        !job.held_by_client && (!oldest || job.id < oldest->id))
      oldest = &job;
  if (oldest) {
    papplJobRelease(oldest->job, nullptr);
    settled_after = now + kSettleTime;
  } else if (!ours && holding) {
    // Nothing of ours queued, not even a job still arriving (which
    // releasing would start without its document): let streamed jobs in.
    papplPrinterReleaseHeldNewJobs(printer, nullptr);
  }
}

}  // namespace zep
