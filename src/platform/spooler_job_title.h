#ifndef ZEP_PLATFORM_SPOOLER_JOB_TITLE_H_
#define ZEP_PLATFORM_SPOOLER_JOB_TITLE_H_

#include <string>
#include <vector>

namespace zep {

// The title of the run's spooler job, from the files the run prints: the
// first file's name, with ", ..." when more files follow; empty when there
// is none. CUPS takes a job name of at most 255 bytes of UTF-8 without
// control characters, so anything else in a name (a newline, a Latin-1
// byte) shows as '?', and a long name is cut at a character boundary.
std::string spooler_job_title(const std::vector<std::string>& files);

// What the user is told of a job the spooler took, in lp's words:
// "request id is fx850-7 (1 file(s))\n". `queue` is shown as it stands.
std::string spooler_completion_note(const std::string& queue, long job);

}  // namespace zep

#endif  // ZEP_PLATFORM_SPOOLER_JOB_TITLE_H_
