#ifndef ZEP_PRINTER_APP_VENDOR_OPTIONS_H_
#define ZEP_PRINTER_APP_VENDOR_OPTIONS_H_

#include <pappl/pappl.h>

#include <string>
#include <utility>
#include <vector>

#include "listing/driver_job.h"

namespace zep {

// The listing's settings as IPP job and printer-default attributes:
// zep-page-headers, zep-line-numbers, zep-leave-last-page (booleans),
// zep-overflow (wrap, truncate, pieces) and zep-pitch (10, 12, 17, 20);
// and zep-pdf-text (auto, never), which only PDF jobs read.
void add_vendor_options(pappl_pr_driver_data_t* data, ipp_t** attrs);

// The printer's defaults for the settings the job does not give, from
// its driver attributes (NAME-default). PAPPL 1.3 looks for them among the
// job's own attributes, where they never are.
void add_printer_defaults(ipp_t* driver_attributes,
                          pappl_pr_options_t* options);

// The settings' names and keywords as the web page shows them, as the
// text of a strings file ("zep-pitch" = "Pitch (characters per inch)";).
const char* vendor_option_strings();

// What a text job asks of its listing, so that it lists as it does through
// a CUPS queue: the vendor attributes, copies, print-quality (draft is
// draft, normal and high are NLQ) and the media's length. A value the
// listing cannot take leaves its setting as if not given, and a warning
// that says so.
JobOptions job_options_of(const pappl_pr_options_t& options,
                          std::vector<std::string>* warnings);

}  // namespace zep

#endif  // ZEP_PRINTER_APP_VENDOR_OPTIONS_H_
