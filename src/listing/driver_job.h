#ifndef ZEP_LISTING_DRIVER_JOB_H_
#define ZEP_LISTING_DRIVER_JOB_H_

#include <string>

#include "listing/job.h"
#include "listing/listing_options.h"
#include "platform/platform.h"

namespace zep {

// How the job's bytes are read: Auto (UTF-8 when the document is UTF-8
// throughout, else as it is), UTF-8, PC437 (as it is) or Latin1.
enum class InputEncoding { detect, utf8, pc437, latin1 };

// What a driver route's job (the CUPS filter's, the printer
// application's) asks of its listing, as typed values; each route reads
// its own job's attributes into one.
struct JobOptions {
  JobOptions();
  ListingOptions listing;
  InputEncoding encoding = InputEncoding::detect;
  int copies = 1;
};

// A spooled text job as a driver route lists it: one document, read in
// the job's encoding (code page 437 for the printer), the title in the
// page header converted as the text is, fitted to the paper.
Job make_driver_job(const JobOptions& options, DocumentSource source,
                    const std::string& title, Platform& platform);

}  // namespace zep

#endif  // ZEP_LISTING_DRIVER_JOB_H_
