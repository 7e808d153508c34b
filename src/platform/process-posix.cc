#include "platform/platform.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace zep {
namespace {

StopRequest* stop_target = nullptr;

void request_stop(int signal) {
  if (stop_target)
    stop_target->request(signal);
}

void catch_interrupts() {
  struct sigaction action {};
  action.sa_handler = request_stop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read or write must return
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    // A signal ignored by whoever started us stays ignored.
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
      continue;
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace

void prepare_process(StopRequest& stop) {
  stop_target = &stop;
  // A reader that goes away must show as a write error, not kill us unheard.
  ::signal(SIGPIPE, SIG_IGN);
  catch_interrupts();
}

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

}  // namespace zep
