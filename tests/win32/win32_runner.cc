/*
 * Starts a program with a chosen command line and environment and brings back its exit code and
 * both output streams. The pipes are made first, the child gets its ends of them, and the parent
 * closes its own copies of those ends before it reads. That order matters: a read ends only when
 * the last write handle to its pipe is closed. The exit code is fetched after both streams have
 * ended.
 */
#include "win32/win32_runner.h"

#include <windows.h>

#include <thread>
#include <vector>

namespace zep::testing {
namespace {

// The variables zep reads: a run sees only those the test sets.
const wchar_t* const kZepVariables[] = {L"ZEP_PRINTER", L"SOURCE_DATE_EPOCH",
                                        L"LPDEST", L"PRINTER"};

std::wstring upper(std::wstring s) {
  for (wchar_t& c : s)
    c = static_cast<wchar_t>(::towupper(c));
  return s;
}

// Makes the block CreateProcessW takes: NAME=value entries, each closed by a null, then one more
// null. Windows ignores case in variable names, so entries are keyed in upper case: `Path` from
// the test replaces an inherited `PATH` instead of standing beside it.
std::vector<wchar_t> environment_block(
    const std::map<std::wstring, std::wstring>& env) {
  std::map<std::wstring, std::wstring> all;  // by upper-case name
  std::map<std::wstring, std::wstring> names;
  wchar_t* strings = ::GetEnvironmentStringsW();
  for (const wchar_t* p = strings; *p; p += std::wcslen(p) + 1) {
    std::wstring entry = p;
    // The search skips the first character because Windows keeps entries such as "=C:=C:\dir",
    // whose names begin with '='.
    std::size_t eq = entry.find(L'=', 1);
    if (eq == std::wstring::npos)
      continue;
    std::wstring name = entry.substr(0, eq);
    all[upper(name)] = entry.substr(eq + 1);
    names[upper(name)] = name;
  }
  ::FreeEnvironmentStringsW(strings);
  // Dropped before `env` is merged, so a test can still set these itself.
  for (const wchar_t* name : kZepVariables)
    all.erase(name);
  for (const auto& [name, value] : env) {
    all[upper(name)] = value;
    names[upper(name)] = name;
  }
  std::vector<wchar_t> block;
  for (const auto& [key, value] : all) {
    std::wstring entry = names[key] + L"=" + value;
    block.insert(block.end(), entry.begin(), entry.end());
    block.push_back(L'\0');
  }
  block.push_back(L'\0');
  return block;
}

void read_all(HANDLE pipe, std::string* into) {
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
    into->append(buffer, got);
}

}  // namespace

RunResult run_program(const std::wstring& program, const std::wstring& line,
                      const std::map<std::wstring, std::wstring>& env,
                      const std::wstring& cwd) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out_read, out_write, err_read, err_write, in_read, in_write;
  ::CreatePipe(&out_read, &out_write, &inherit, 0);
  ::CreatePipe(&err_read, &err_write, &inherit, 0);
  ::CreatePipe(&in_read, &in_write, &inherit, 0);
  // The child must not inherit these ends. If it held in_write, its own standard input would never
  // end.
  for (HANDLE ours : {out_read, err_read, in_write})
    ::SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);
  ::CloseHandle(in_write);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  std::vector<wchar_t> block = environment_block(env);
  // CreateProcessW may write into its command line, so it gets a copy it can change.
  std::wstring command_line = line;
  PROCESS_INFORMATION started{};
  RunResult result;
  BOOL ok = ::CreateProcessW(program.c_str(), command_line.data(), nullptr,
                             nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                             block.data(), cwd.c_str(), &startup, &started);
  ::CloseHandle(out_write);
  ::CloseHandle(err_write);
  ::CloseHandle(in_read);
  if (!ok) {
    result.status = 0xFFFFFFFF;
    result.err = "CreateProcessW failed";
    ::CloseHandle(out_read);
    ::CloseHandle(err_read);
    return result;
  }
  // Both streams are drained at once. Read one after the other, a child that filled the second
  // pipe would block while the parent waited on the first.
  std::thread err_reader(read_all, err_read, &result.err);
  read_all(out_read, &result.out);
  err_reader.join();
  ::WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(started.hProcess, &status);
  result.status = status;
  ::CloseHandle(started.hProcess);
  ::CloseHandle(started.hThread);
  ::CloseHandle(out_read);
  ::CloseHandle(err_read);
  return result;
}

std::wstring windows_path(const std::string& unix_path) {
  std::wstring path = L"Z:";
  for (char c : unix_path)
    path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
  return path;
}

// A CR already in the text stays, so callers pass text with bare line feeds.
std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

}  // namespace zep::testing
