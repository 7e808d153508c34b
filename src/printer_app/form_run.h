#ifndef ZEP_PRINTER_APP_FORM_RUN_H_
#define ZEP_PRINTER_APP_FORM_RUN_H_

#include <pappl/pappl.h>

#include <cstdint>

#include "printer/form_feeds.h"

namespace zep {

// A printer's run of forms of one length, over its jobs: each job starts
// at the top of form the last one ended at, to the nearest step of its feed, so a
// job on the same forms goes on counting them, and a thousand one-page
// jobs on A4 end where one job of a thousand pages would. Another length,
// a job that ends part-way or the printer's own codes start a new run.
FormFeeds continue_run(pappl_printer_t* printer, int length_hmm,
                       FeedUnits units);
// The job ended every form it began: the run goes on from there.
void end_run_job(pappl_printer_t* printer, const FormFeeds& forms);
// The paper stands where nobody knows.
void break_run(pappl_printer_t* printer);

}  // namespace zep

#endif  // ZEP_PRINTER_APP_FORM_RUN_H_
