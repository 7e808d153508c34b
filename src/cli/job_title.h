#ifndef ZEP_CLI_JOB_TITLE_H_
#define ZEP_CLI_JOB_TITLE_H_

#include <string>
#include <vector>

namespace zep {

// The title of the run's spooler job: the first file's name, with ", ..."
// when more files follow; empty when no file is named. The spooler takes a
// title of at most 255 bytes of UTF-8 without control characters, so
// anything else in a name (a newline, a Latin-1 byte) shows as '?', and a
// long name is cut at a character boundary.
std::string job_title(const std::vector<std::string>& args);

}  // namespace zep

#endif  // ZEP_CLI_JOB_TITLE_H_
