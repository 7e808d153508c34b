// ZEP_PRINTER="|COMMAND": the stream piped into COMMAND, run by cmd.exe.
// The command and everything it starts run in a job object, so that a
// cancelled run ends all of them, not only cmd.exe.

#include <windows.h>

#include <csignal>
#include <string>

#include "platform/platform-win32.h"
#include "util/console_safe.h"

namespace zep::os {
namespace {

std::wstring command_interpreter() {
  wchar_t path[MAX_PATH];
  DWORD n = ::GetEnvironmentVariableW(L"ComSpec", path, MAX_PATH);
  if (n > 0 && n < MAX_PATH)
    return path;
  n = ::GetSystemDirectoryW(path, MAX_PATH);
  return std::wstring(path, n < MAX_PATH ? n : 0) + L"\\cmd.exe";
}

class ProcessDestination : public CancelledOnInterrupt {
 public:
  ProcessDestination(std::string command, const StopRequest& stop)
      : command_(std::move(command)), name_(console_safe(command_)), stop_(stop) {}
  ~ProcessDestination() override {
    cancel(SIGTERM);
    if (job_ != nullptr)
      ::CloseHandle(job_);
  }
  ProcessDestination(const ProcessDestination&) = delete;
  ProcessDestination& operator=(const ProcessDestination&) = delete;

  Status open() override {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr;
    if (!::CreatePipe(&read_end, &pipe_, &inherit, 0))
      return from_error_code(name_, ::GetLastError());
    ::SetHandleInformation(pipe_, HANDLE_FLAG_INHERIT, 0);
    Status status = start(read_end);
    ::CloseHandle(read_end);
    if (!status.ok()) {
      ::CloseHandle(pipe_);
      pipe_ = nullptr;
    }
    return status;
  }

  // A blocked WriteFile to the pipe returns when the writer thread is
  // cancelled.
  bool writes_from_any_thread() const override { return true; }
  Status write(const char* data, std::size_t size) override {
    Status status = write_all(pipe_, data, size, stop_);
    if (status.ok() || status.is_interrupted())
      return status;
    // The reader is gone; if it failed, that is the better reason.
    ::CloseHandle(pipe_);
    pipe_ = nullptr;
    Status ended = wait();
    if (ended.is_interrupted())
      return ended;
    // Windows hands a Ctrl-C to every process of the console, each on a
    // thread of its own: the command may end of it before this process's
    // handler has run. A pipe broken by a Ctrl-C is the Ctrl-C.
    for (int waited = 0; waited < 1000 && !stop_.pending(); waited += 10)
      ::Sleep(10);
    if (stop_.pending())
      return Status::interrupted(stop_.signal());
    return ended.ok() ? status : ended;
  }

  Status close() override {
    if (pipe_ != nullptr) {
      ::CloseHandle(pipe_);
      pipe_ = nullptr;
    }
    return wait();
  }

  // Ends the command and all it started: a printer command that saw the
  // end of its input would print the partial job.
  void cancel(int signal) override {
    // Every process of the job is gone before the pipe closes, so that
    // none of them reads a clean end of a stopped job.
    if (job_ != nullptr)
      ::TerminateJobObject(job_, static_cast<UINT>(128 + signal));
    if (process_ != nullptr) {
      ::WaitForSingleObject(process_, 5000);
      ::CloseHandle(process_);
      process_ = nullptr;
    }
    if (pipe_ != nullptr) {
      ::CloseHandle(pipe_);
      pipe_ = nullptr;
    }
  }

 private:
  Status start(HANDLE input) {
    job_ = ::CreateJobObjectW(nullptr, nullptr);
    if (job_ != nullptr) {
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
      limits.BasicLimitInformation.LimitFlags =
          JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
      ::SetInformationJobObject(job_, JobObjectExtendedLimitInformation,
                                &limits, sizeof limits);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    // /s /c "..." hands cmd.exe the command as it stands, quotes included.
    std::wstring line = L"cmd.exe /d /s /c \"" + to_wide(command_) + L"\"";
    std::wstring interpreter = command_interpreter();
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(interpreter.c_str(), line.data(), nullptr, nullptr,
                          TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                          &started))
      return from_error_code(name_, ::GetLastError());
    if (job_ != nullptr)
      ::AssignProcessToJobObject(job_, started.hProcess);
    ::ResumeThread(started.hThread);
    ::CloseHandle(started.hThread);
    process_ = started.hProcess;
    return {};
  }

  // Waits for the command; a Ctrl-C meanwhile leaves the wait.
  Status wait() {
    if (process_ == nullptr)
      return {};
    DWORD exit_code = 0;
    for (;;) {
      if (stop_.pending())
        return Status::interrupted(stop_.signal());
      if (::WaitForSingleObject(process_, 100) == WAIT_OBJECT_0)
        break;
    }
    ::GetExitCodeProcess(process_, &exit_code);
    ::CloseHandle(process_);
    process_ = nullptr;
    if (exit_code != 0)
      return Status::error(name_ + " exited with status " +
                           std::to_string(exit_code));
    return {};
  }

  std::string command_;
  std::string name_;
  const StopRequest& stop_;
  HANDLE pipe_ = nullptr;
  HANDLE process_ = nullptr;
  HANDLE job_ = nullptr;
};

}  // namespace

std::unique_ptr<PrinterDestination> make_command_destination(
    const std::string& command, const StopRequest& stop) {
  return std::make_unique<ProcessDestination>(command, stop);
}

}  // namespace zep::os
