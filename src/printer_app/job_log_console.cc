/*
 * Collects message text until a newline completes a line for the log, while errors go out at once.
 */
#include "printer_app/job_log_console.h"

namespace zep {
namespace {

std::string one_line(std::string_view text) {
  std::string line(text);
  while (!line.empty() && line.back() == '\n')
    line.pop_back();
  return line;
}

}  // namespace

void JobLogConsole::message(std::string_view text) {
  line_ += text;
  // A text of "a\nb" logs "a" and keeps "b" for the next call or finish().
  for (std::size_t lf; (lf = line_.find('\n')) != std::string::npos;) {
    papplLogJob(job_, PAPPL_LOGLEVEL_INFO, "%s", line_.substr(0, lf).c_str());
    line_.erase(0, lf + 1);
  }
}

void JobLogConsole::error(std::string_view text) {
  const std::string line = one_line(text);
  papplLogJob(job_, PAPPL_LOGLEVEL_ERROR, "%s", line.c_str());
  papplJobSetMessage(job_, "%s", line.c_str());
}

Status JobLogConsole::finish() {
  if (!line_.empty())
    papplLogJob(job_, PAPPL_LOGLEVEL_INFO, "%s", line_.c_str());
  line_.clear();
  return {};
}

}  // namespace zep
