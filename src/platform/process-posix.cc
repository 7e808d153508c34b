#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/platform-posix.h"
#include "platform/platform.h"

namespace zep {
namespace {

StopRequest* stop_target = nullptr;
bool stream_was_closed[3] = {false, false, false};

void request_stop(int signal) {
  if (stop_target)
    stop_target->request(signal);
}

// Any of descriptors 0-2 that is closed gets /dev/null, before anything else
// is opened: otherwise the first file or printer opened would take its
// number, and console text would land in it.
void fill_closed_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0)
      continue;
    stream_was_closed[fd] = true;
    int null_fd = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_fd >= 0 && null_fd != fd) {
      ::dup2(null_fd, fd);
      ::close(null_fd);
    }
  }
}

void catch_stop_signals() {
  struct sigaction action {};
  action.sa_handler = request_stop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read or write must return
  // A hang-up or quit sent to zep alone must not print a partial job
  // either: they stop the run like an interrupt.
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old {};
    // A signal ignored by whoever started us (nohup) stays ignored.
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
      continue;
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace

namespace os {

bool standard_stream_was_closed(int fd) {
  return fd >= 0 && fd <= 2 && stream_was_closed[fd];
}

RawArguments raw_arguments(int argc, char** argv) {
  return RawArguments{std::vector<std::string>(argv + 1, argv + argc), {}};
}

void prepare_process(StopRequest& stop) {
  fill_closed_standard_streams();
  stop_target = &stop;
  // A reader that goes away must show as a write error, not kill us unheard;
  // so must a file size limit, which would kill us with the banner unsent.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  catch_stop_signals();
}

unsigned user_id() { return static_cast<unsigned>(::getuid()); }

void end_by_signal(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);
}

}  // namespace os
}  // namespace zep
