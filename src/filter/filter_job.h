#ifndef ZEP_FILTER_FILTER_JOB_H_
#define ZEP_FILTER_FILTER_JOB_H_

#include <string>

#include "filter/job_options.h"
#include "listing/job.h"
#include "platform/platform.h"

namespace zep {

// A spooled text job as a driver route lists it: one document, read in
// the job's encoding (code page 437 for the printer), the title in the
// page header converted as the text is, fitted to the paper.
Job make_driver_job(const JobOptions& options, DocumentSource source,
                    const std::string& title, Platform& platform);

}  // namespace zep

#endif  // ZEP_FILTER_FILTER_JOB_H_
