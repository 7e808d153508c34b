#ifndef ZEP_FILTER_JOB_OPTIONS_H_
#define ZEP_FILTER_JOB_OPTIONS_H_

#include <string>

#include "listing/listing_options.h"
#include "util/status.h"

namespace zep {

// What a CUPS job asks of its listing. The options are the PPD's, given as
// name=value pairs the way CUPS passes them to a filter (`lp -o
// PageHeaders=True`):
//   PageHeaders   True/False   a header on every page (zep's -h)
//   LineNumbers   True/False   line numbers (-n)
//   PrintQuality  Draft/NLQ    near letter quality (-q); the standard
//                              print-quality=3/4/5 (draft/normal/high) too
//   LeaveLastPage True/False   no form feed after the job (-l)
// Each defaults to what zep does without its option.
struct JobOptions {
  ListingOptions listing;
  int copies = 1;
};

// Reads the copies and options arguments of a filter; a value that is not
// one of an option's choices is an error that names it.
Status parse_job_options(const std::string& copies, const std::string& options,
                         JobOptions* job);

}  // namespace zep

#endif  // ZEP_FILTER_JOB_OPTIONS_H_
