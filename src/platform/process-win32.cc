#include <windows.h>

#include <atomic>
#include <csignal>

#include "platform/platform-win32.h"
#include "platform/platform.h"

namespace zep {
namespace {

// The console's stop events, as the signal numbers the run knows.
constexpr int kInterrupt = SIGINT;   // Ctrl-C, Ctrl-Break
constexpr int kTerminate = SIGTERM;  // the console closed, logoff, shutdown

StopRequest* stop_target = nullptr;
HANDLE main_thread = nullptr;
// How many interruptible calls the main thread is in (0 or 1), and which
// one: the handler cancels only a call it saw begin.
std::atomic<int> calls_in_progress{0};
std::atomic<unsigned> call_generation{0};

void cancel_blocked_call() {
  if (calls_in_progress.load() == 0 || main_thread == nullptr)
    return;
  unsigned generation = call_generation.load();
  ::CancelSynchronousIo(main_thread);
  // The call may have been a moment short of blocking when we cancelled.
  ::Sleep(50);
  if (calls_in_progress.load() != 0 && call_generation.load() == generation)
    ::CancelSynchronousIo(main_thread);
}

// Runs on a thread of its own that the system starts for each event.
BOOL WINAPI on_console_event(DWORD event) {
  int signal = 0;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      signal = kInterrupt;
      break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      signal = kTerminate;
      break;
    default:
      return FALSE;
  }
  if (stop_target)
    stop_target->request(signal);
  cancel_blocked_call();
  // After a close event the system ends the process as soon as we return:
  // give the run the few seconds it has to cancel its job and exit itself.
  if (signal == kTerminate)
    ::WaitForSingleObject(main_thread, 4500);
  return TRUE;
}

// The program's own name ends at its closing quote when it starts with
// one, else at the first space or tab: the rule of the system's loader,
// which the name is written by, not the DOS splitting of the rest.
std::wstring_view after_program_name(std::wstring_view line) {
  std::size_t end;
  if (!line.empty() && line.front() == L'"') {
    end = line.find(L'"', 1);
    end = end == std::wstring_view::npos ? line.size() : end + 1;
  } else {
    end = line.find_first_of(L" \t");
    end = end == std::wstring_view::npos ? line.size() : end;
  }
  return line.substr(end);
}

}  // namespace

namespace os {

InterruptibleCall::InterruptibleCall() {
  call_generation.fetch_add(1);
  calls_in_progress.fetch_add(1);
}

InterruptibleCall::~InterruptibleCall() { calls_in_progress.fetch_sub(1); }

void cancel_main_thread_call() {
  if (main_thread != nullptr)
    ::CancelSynchronousIo(main_thread);
}

RawArguments raw_arguments(int, char**) {
  const wchar_t* line = ::GetCommandLineW();
  return RawArguments{{}, os::to_utf8(after_program_name(line ? line : L""))};
}

void prepare_process(StopRequest& stop) {
  // A drive with no disk in it is a failed open, not a dialog box.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(),
                    ::GetCurrentProcess(), &main_thread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  stop_target = &stop;
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

void end_by_signal(int signal) {
  // The status a POSIX shell reports for a process a signal ended.
  ::ExitProcess(static_cast<UINT>(128 + signal));
}

}  // namespace os
}  // namespace zep
