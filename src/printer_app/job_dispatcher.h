#ifndef ZEP_PRINTER_APP_JOB_DISPATCHER_H_
#define ZEP_PRINTER_APP_JOB_DISPATCHER_H_

#include <pappl/pappl.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zep {

// Starts each printer's spooled jobs one at a time, oldest first, from a
// thread of its own. PAPPL 1.3 runs the newest pending job first, and can
// start one job on two threads when two of its checks for work meet in
// the moment after it chose a job and before that job's thread marks it
// as printing (two jobs arriving together, one arriving as another ends):
// then the job prints twice, its output lands in other jobs' files, and
// the server crashes when the job is finished twice.
//
// So every printer holds new jobs, and the dispatcher releases the oldest
// whose document has arrived only when the printer has no job pending or
// printing and the thread of the last one has ended. PAPPL refuses a
// streamed (PWG or Apple raster) job while it holds new ones, so a printer
// with no job of ours stops holding until the next spooled job comes. A
// spooled job that arrives in that moment is started by PAPPL itself. A
// second job thread for a printer while one runs, and a job thread for a
// streamed job (which its client's thread prints), are dropped as PAPPL
// starts them; a job left pending so is started once the printer is free.
class JobDispatcher {
 public:
  explicit JobDispatcher(pappl_system_t* system);
  ~JobDispatcher();
  JobDispatcher(const JobDispatcher&) = delete;
  JobDispatcher& operator=(const JobDispatcher&) = delete;

 private:
  static void on_event(pappl_system_t* system, pappl_printer_t* printer,
                       pappl_job_t* job, pappl_event_t event, void* data);
  void wake();
  void run();
  void step(pappl_printer_t* printer);

  pappl_system_t* system_;
  std::mutex mutex_;
  std::condition_variable woken_up_;
  bool woken_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace zep

#endif  // ZEP_PRINTER_APP_JOB_DISPATCHER_H_
