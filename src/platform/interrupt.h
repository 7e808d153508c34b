#ifndef ZEP_PLATFORM_INTERRUPT_H_
#define ZEP_PLATFORM_INTERRUPT_H_

#include <csignal>

namespace zep {

// Set by the handler to the number of the signal that asked us to stop.
extern volatile std::sig_atomic_t pending_interrupt_signal;

// From now on SIGINT and SIGTERM only set pending_interrupt_signal, and a
// blocked read or write returns, so that the run can stop cleanly: finish
// what the printer can still take, then end as the signal would have.
void catch_interrupts();

// 0 when no stop was asked for, else the signal's number. Cheap enough to
// ask once per line.
inline int pending_interrupt() { return pending_interrupt_signal; }

// Ends the process as if `signal` had not been caught.
[[noreturn]] void end_by_signal(int signal);

}  // namespace zep

#endif  // ZEP_PLATFORM_INTERRUPT_H_
