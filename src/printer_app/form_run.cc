/*
 * Keeps, for each printer, the form length and the count of forms its last job ended with, for
 * continue_run to seed the next job's FormFeeds. The map lives in memory only, so a restart begins
 * every run anew, and one mutex guards each access to it.
 */
#include "printer_app/form_run.h"

#include <map>
#include <mutex>

namespace zep {
namespace {

struct Run {
  int length = 0;
  std::int64_t forms = 0;
};

std::mutex& runs_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<pappl_printer_t*, Run>& runs() {
  static std::map<pappl_printer_t*, Run> runs;
  return runs;
}

}  // namespace

FormFeeds continue_run(pappl_printer_t* printer, int length_hmm,
                       FeedUnits units) {
  const FormFeeds fresh(length_hmm, 0, units);
  std::lock_guard<std::mutex> lock(runs_mutex());
  auto found = runs().find(printer);
  // Compared with fresh.length(), not length_hmm, because end_run_job stores what FormFeeds itself
  // reports.
  if (found == runs().end() || found->second.length != fresh.length())
    return fresh;
  return FormFeeds(length_hmm, found->second.forms, units);
}

void end_run_job(pappl_printer_t* printer, const FormFeeds& forms) {
  std::lock_guard<std::mutex> lock(runs_mutex());
  runs()[printer] = {forms.length(), forms.run_forms()};
}

void break_run(pappl_printer_t* printer) {
  std::lock_guard<std::mutex> lock(runs_mutex());
  runs().erase(printer);
}

}  // namespace zep
