#ifndef ZEP_FILTER_JOB_OPTIONS_H_
#define ZEP_FILTER_JOB_OPTIONS_H_

#include <string>
#include <vector>

#include "listing/driver_job.h"
#include "util/status.h"

namespace zep {

// What a CUPS job asks of its listing. The options are the PPD's, given as
// name=value pairs the way CUPS passes them to a filter (`lp -o
// PageHeaders=True`), any case:
//   PageHeaders    True/False        a header on every page (zep's -h)
//   LineNumbers    True/False        line numbers (-n)
//   PrintQuality   Draft/NLQ         near letter quality (-q); the standard
//                                    print-quality=3/4/5 and the
//                                    cupsPrintQuality=Draft/Normal/High
//                                    that CUPS makes of it, too
//   LeaveLastPage  True/False        no form feed after the job (-l)
//   Overflow       Wrap/Truncate/Pieces   long lines (Pieces: as zep)
//   Pitch          10/12/17/20       characters an inch
//   InputEncoding  Auto/UTF-8/PC437/Latin1
//   PageSize       Letter, FanFoldGerman (12 in), A4, Legal,
//                  StatementRotated (5.5 in), or Custom.WxH: the
//                  form's length (media= too, by name or PWG size)
// The listing is fitted to the paper (Wrap) unless Overflow says Pieces.
//
// Reads the copies and options arguments of a filter. Copies that are not
// a number are an error; an option value that is not one of its choices
// leaves the option at its default and adds a warning that names it.
Status parse_job_options(const std::string& copies, const std::string& options,
                         JobOptions* job, std::vector<std::string>* warnings);

}  // namespace zep

#endif  // ZEP_FILTER_JOB_OPTIONS_H_
