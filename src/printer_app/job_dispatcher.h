#ifndef ZEP_PRINTER_APP_JOB_DISPATCHER_H_
#define ZEP_PRINTER_APP_JOB_DISPATCHER_H_

#include <pappl/pappl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace zep {

// Starts each printer's spooled jobs one at a time, oldest first, from a
// thread of its own. PAPPL 1.3 can start one job on two threads when two
// of its checks for work meet in the moment after it chose a job and
// before that job's thread marks it as printing (two jobs arriving
// together, one arriving as another ends); then the job prints twice, its
// output lands in other jobs' files, and the server crashes when the job
// is finished twice. So every printer holds new jobs, and the dispatcher
// releases the oldest whose document has arrived only when the printer
// has no job pending or printing and the thread of the last one has
// ended. A printer with no job of ours stops holding, because PAPPL
// refuses a streamed (PWG or Apple raster) job while it holds new ones;
// the first spooled job to arrive makes it hold again. What is left: a
// spooled job whose document arrives in the moment before the printer
// holds again is started by PAPPL itself, as it would be without us.
class JobDispatcher {
 public:
  explicit JobDispatcher(pappl_system_t* system);
  ~JobDispatcher();
  JobDispatcher(const JobDispatcher&) = delete;
  JobDispatcher& operator=(const JobDispatcher&) = delete;

  // Called on every job thread that runs a callback of ours; its end is
  // seen when the thread ends.
  static void note_job_thread();

 private:
  static void on_event(pappl_system_t* system, pappl_printer_t* printer,
                       pappl_job_t* job, pappl_event_t event, void* data);
  void run();
  void step(pappl_printer_t* printer);

  pappl_system_t* system_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
  bool stopping_ = false;
  // When each printer last saw a job end: its thread's last steps follow.
  std::map<int, std::chrono::steady_clock::time_point> settled_after_;
  std::thread thread_;
};

}  // namespace zep

#endif  // ZEP_PRINTER_APP_JOB_DISPATCHER_H_
