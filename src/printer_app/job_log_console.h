#ifndef ZEP_PRINTER_APP_JOB_LOG_CONSOLE_H_
#define ZEP_PRINTER_APP_JOB_LOG_CONSOLE_H_

#include <pappl/pappl.h>

#include <string>

#include "platform/console.h"

namespace zep {

// A job's messages in the server's log, a line each; a failure is also
// the job's message, which clients see.
class JobLogConsole : public Console {
 public:
  explicit JobLogConsole(pappl_job_t* job) : job_(job) {}

  void message(std::string_view text) override;
  void error(std::string_view text) override;
  void output(std::string_view text) override { message(text); }
  void notice(std::string_view text) override { message(text); }
  Status finish() override;

 private:
  pappl_job_t* job_;
  std::string line_;
};

}  // namespace zep

#endif  // ZEP_PRINTER_APP_JOB_LOG_CONSOLE_H_
