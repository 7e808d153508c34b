#ifndef ZEP_TESTS_WIN32_WIN32_RUNNER_H_
#define ZEP_TESTS_WIN32_WIN32_RUNNER_H_

#include <map>
#include <string>

namespace zep::testing {

struct RunResult {
  unsigned long status = 0;  // the exit code
  std::string out;           // standard output, as bytes
  std::string err;           // standard error, as bytes
};

// Starts `program` with the command line `line` exactly as given (the
// program's name first, as a DOS user would type it), in `cwd`, with the
// environment of this process less the variables zep reads, plus `env`;
// standard input is empty. Waits for it and collects both console streams.
RunResult run_program(const std::wstring& program, const std::wstring& line,
                      const std::map<std::wstring, std::wstring>& env,
                      const std::wstring& cwd);

// A path of the build tree (a Unix path) as Wine's Z: drive shows it.
std::wstring windows_path(const std::string& unix_path);

// Every line feed as CR LF: how a console stream in text mode writes text.
std::string crlf(const std::string& text);

}  // namespace zep::testing

#endif  // ZEP_TESTS_WIN32_WIN32_RUNNER_H_
