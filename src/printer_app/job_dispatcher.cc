#include "printer_app/job_dispatcher.h"

#include <cstring>
#include <map>
#include <vector>

#include "platform/thread_watch.h"

// PAPPL's job thread routine: exported, though not in its headers; only
// its address is used, to know its threads as they start.
extern "C" void* _papplJobProcess(pappl_job_t* job);

namespace zep {
namespace {

// PWG and Apple raster are printed as they arrive, on the client's
// thread; a job made by Create-Job has no format until its document.
bool spooled(const char* format) {
  return format && std::strcmp(format, "image/pwg-raster") != 0 &&
         std::strcmp(format, "image/urf") != 0;
}

// The jobs whose thread runs, by printer, and the dispatcher to tell when
// one ends.
std::mutex running_mutex;
std::map<void*, pappl_printer_t*> running;
JobDispatcher* dispatcher = nullptr;

// One job thread a printer: a second start, of the same job or another,
// is PAPPL's race; what it leaves pending the dispatcher starts later.
bool admit_job_thread(void* argument) {
  auto* job = static_cast<pappl_job_t*>(argument);
  if (!spooled(papplJobGetFormat(job)))
    return false;
  pappl_printer_t* printer = papplJobGetPrinter(job);
  std::lock_guard<std::mutex> lock(running_mutex);
  for (const auto& [other, its_printer] : running)
    if (its_printer == printer)
      return false;
  running.emplace(job, printer);
  return true;
}

bool job_thread_running(pappl_printer_t* printer) {
  std::lock_guard<std::mutex> lock(running_mutex);
  for (const auto& [job, its_printer] : running)
    if (its_printer == printer)
      return true;
  return false;
}

struct JobView {
  pappl_job_t* job;
  int id;
  ipp_jstate_t state;
  bool document_arrived;
  bool held_by_client;
  bool spooled;
};

void collect_job(pappl_job_t* job, void* data) {
  auto* jobs = static_cast<std::vector<JobView>*>(data);
  const pappl_jreason_t reasons = papplJobGetReasons(job);
  jobs->push_back({job, papplJobGetID(job), papplJobGetState(job),
                   papplJobGetFilename(job) != nullptr,
                   (reasons & PAPPL_JREASON_JOB_HOLD_UNTIL_SPECIFIED) != 0,
                   spooled(papplJobGetFormat(job))});
}

// PAPPL stops a printer whose device it cannot open while a job waits for
// it, and says no more: the reason tells clients the printer is off or
// unplugged, until it takes the job.
void say_whether_offline(pappl_printer_t* printer, bool processing) {
  const bool offline =
      processing && papplPrinterGetState(printer) == IPP_PSTATE_STOPPED;
  const bool said = (papplPrinterGetReasons(printer) & PAPPL_PREASON_OFFLINE) != 0;
  if (offline && !said)
    papplPrinterSetReasons(printer, PAPPL_PREASON_OFFLINE, PAPPL_PREASON_NONE);
  else if (!offline && said)
    papplPrinterSetReasons(printer, PAPPL_PREASON_NONE, PAPPL_PREASON_OFFLINE);
}

void collect_printer(pappl_printer_t* printer, void* data) {
  static_cast<std::vector<pappl_printer_t*>*>(data)->push_back(printer);
}

}  // namespace

JobDispatcher::JobDispatcher(pappl_system_t* system) : system_(system) {
  dispatcher = this;
  os::watch_thread_starts(
      {reinterpret_cast<os::ThreadRoutine>(_papplJobProcess),
       admit_job_thread, [](void* job) {
         {
           std::lock_guard<std::mutex> lock(running_mutex);
           running.erase(job);
         }
         if (dispatcher)
           dispatcher->wake();
       }});
  papplSystemSetEventCallback(system, on_event, this);
  thread_ = std::thread([this] { run(); });
}

JobDispatcher::~JobDispatcher() {
  papplSystemSetEventCallback(system_, nullptr, nullptr);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  woken_up_.notify_one();
  thread_.join();
  dispatcher = nullptr;
}

void JobDispatcher::on_event(pappl_system_t*, pappl_printer_t*, pappl_job_t*,
                             pappl_event_t, void* data) {
  static_cast<JobDispatcher*>(data)->wake();
}

void JobDispatcher::wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = true;
  }
  woken_up_.notify_one();
}

void JobDispatcher::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    woken_up_.wait_for(lock, std::chrono::milliseconds(100),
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

  // Jobs to keep in order are those spooled, or known to be spooled by
  // their format; a job a client holds is the client's to release.
  const JobView* pending = nullptr;
  bool processing = false, ordered = false, ours = false;
  for (const JobView& job : jobs) {
    if (job.state == IPP_JSTATE_PENDING)
      pending = &job;
    processing |= job.state == IPP_JSTATE_PROCESSING;
    ordered |= job.spooled && !job.held_by_client;
    ours |= !job.held_by_client;
  }
  const bool holding = papplPrinterIsHoldingNewJobs(printer);
  if (ordered && !holding)
    papplPrinterHoldNewJobs(printer);
  say_whether_offline(printer, processing);
  if (processing || job_thread_running(printer))
    return;
  if (pending) {
    // A job whose start was dropped: releasing any job makes PAPPL look
    // for work again.
    papplJobRelease(pending->job, nullptr);
    return;
  }
  // The oldest job in whole: PAPPL lists its active jobs newest first.
  const JobView* oldest = nullptr;
  for (const JobView& job : jobs)
    if (job.state == IPP_JSTATE_HELD && job.document_arrived &&
        !job.held_by_client && (!oldest || job.id < oldest->id))
      oldest = &job;
  if (oldest) {
    papplJobRelease(oldest->job, nullptr);
  } else if (!ours && holding) {
    // Nothing of ours queued, not even a job still arriving (which
    // releasing would start without its document): let streamed jobs in.
    papplPrinterReleaseHeldNewJobs(printer, nullptr);
  }
}

}  // namespace zep
