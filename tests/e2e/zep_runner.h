#ifndef ZEP_TESTS_E2E_ZEP_RUNNER_H_
#define ZEP_TESTS_E2E_ZEP_RUNNER_H_

#include <map>
#include <string>
#include <vector>

namespace zep::testing {

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs the built zep in `cwd` with exactly the environment `env`, standard
// input closed, and collects both console streams.
RunResult run_zep(const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env,
                  const std::string& cwd);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace zep::testing

#endif  // ZEP_TESTS_E2E_ZEP_RUNNER_H_
