#include "platform/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace zep {

volatile std::sig_atomic_t pending_interrupt_signal = 0;

namespace {

void note_interrupt(int signal) { pending_interrupt_signal = signal; }

}  // namespace

void catch_interrupts() {
  struct sigaction action {};
  action.sa_handler = note_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked write must come back
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    // A signal ignored by whoever started us stays ignored.
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
      continue;
    sigaction(signal, &action, nullptr);
  }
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
