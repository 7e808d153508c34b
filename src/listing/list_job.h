#ifndef ZEP_LISTING_LIST_JOB_H_
#define ZEP_LISTING_LIST_JOB_H_

#include "listing/job.h"
#include "listing/listing_context.h"
#include "util/status.h"

namespace zep {

// Lists the job's documents on the context's printer and closes it. A
// document that cannot be opened or read is reported on the console and
// the job goes on with the next; after a copy with such a document no
// further copy is made. A printer failure ends the job and is reported.
// Every failure is on the console by the time this returns; the status
// says what went wrong for a caller that keeps a job's state.
//
// A stop request ends the job as the destination wants it: a device or a
// file gets what was buffered and the reset sequence, so that it is not
// left in elite pitch with a margin; a command or the spooler is
// cancelled, so that no partial job prints. The status is then
// interrupted, with the signal.
//
// After a close that succeeded, the destination's completion note (the
// spooler's request id) goes on the console.
[[nodiscard]] Status list_job(const Job& job, ListingContext& context);

}  // namespace zep

#endif  // ZEP_LISTING_LIST_JOB_H_
