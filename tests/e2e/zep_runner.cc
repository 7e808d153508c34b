/*
 * Runs the built zep as a child process and gathers what it wrote. start_zep sends the child's
 * output and errors to two temporary files, whose names travel in RunningZep to finish_zep, which
 * waits, reads the files and deletes them. Files rather than pipes let the child write freely
 * while the test does other things between the two calls.
 */
#include "e2e/zep_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zep::testing {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string command_output(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  std::size_t n;
  while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, n);
  // If popen failed, -1 stands in for the wait status; it does not read as a normal exit, so
  // *status becomes -1 as well.
  int wait_status = pipe ? pclose(pipe) : -1;
  *status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return output;
}

namespace {

// The result points into `strings`, which must outlive it unchanged; the null at the end is how
// execve finds the end of a list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings)
    out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

RunningZep start_zep(const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env,
                     const std::string& cwd, const RunOptions& options) {
  RunningZep zep;
  char out_path[] = "/tmp/zep_out_XXXXXX";
  char err_path[] = "/tmp/zep_err_XXXXXX";
  int out_fd = mkstemp(out_path);
  int err_fd = mkstemp(err_path);
  if (out_fd < 0 || err_fd < 0)
    throw std::runtime_error("mkstemp failed");
  zep.out_path = out_path;
  zep.err_path = err_path;

  std::vector<std::string> env_strings;
  for (const auto& [key, value] : env)
    env_strings.push_back(key + "=" + value);
  std::vector<std::string> argv_strings = options.wrapper;
  argv_strings.push_back(ZEP_BINARY);
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  // Taken only once both string lists are complete, since a later push_back could move the strings
  // and leave these pointers dangling.
  std::vector<char*> envp = pointers(env_strings);
  std::vector<char*> argv = pointers(argv_strings);

  zep.pid = fork();
  if (zep.pid == 0) {
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    // Whoever ran the tests may have had us ignore these; zep must see them.
    for (int caught : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
      signal(caught, SIG_DFL);
    // Set in the child, so the limit holds for the program execve starts and not for the tests.
    if (options.address_space_limit > 0) {
      rlimit limit{static_cast<rlim_t>(options.address_space_limit),
                   static_cast<rlim_t>(options.address_space_limit)};
      setrlimit(RLIMIT_AS, &limit);
    }
    if (chdir(cwd.c_str()) != 0)
      _exit(126);
    execve(argv[0], argv.data(), envp.data());
    // Reached only if execve failed; _exit keeps the child from running the test program's exit
    // handlers or flushing its copied buffers.
    _exit(127);
  }
  close(out_fd);
  close(err_fd);
  return zep;
}

RunResult finish_zep(RunningZep& zep) {
  int status = 0;
  waitpid(zep.pid, &status, 0);
  RunResult result;
  // A zep killed by signal 9 gives 137.
  result.status =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = read_file(zep.out_path);
  result.err = read_file(zep.err_path);
  unlink(zep.out_path.c_str());
  unlink(zep.err_path.c_str());
  return result;
}

}  // namespace zep::testing
