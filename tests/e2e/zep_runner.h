#ifndef ZEP_TESTS_E2E_ZEP_RUNNER_H_
#define ZEP_TESTS_E2E_ZEP_RUNNER_H_

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace zep::testing {

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // standard output
  std::string err;  // standard error
};

struct RunOptions {
  std::vector<std::string> wrapper;  // run zep through this, e.g. setpriv
  long address_space_limit = 0;      // bytes; 0 for none
};

// A zep started in the background.
struct RunningZep {
  pid_t pid = -1;
  std::string out_path, err_path;
};

// Starts the built zep in `cwd` with exactly the environment `env` and
// standard input closed.
RunningZep start_zep(const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env,
                     const std::string& cwd, const RunOptions& options = {});
// Waits for it and collects both console streams.
RunResult finish_zep(RunningZep& zep);

inline RunResult run_zep(const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env,
                         const std::string& cwd,
                         const RunOptions& options = {}) {
  RunningZep zep = start_zep(args, env, cwd, options);
  return finish_zep(zep);
}

// Runs `command` with /bin/sh; its standard output, and its exit status in
// *status (-1 when it did not exit).
std::string command_output(const std::string& command, int* status);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace zep::testing

#endif  // ZEP_TESTS_E2E_ZEP_RUNNER_H_
