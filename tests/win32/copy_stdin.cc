// A printer command for the tests: copies its standard input to the file
// it is given, byte for byte, then exits with the status it is given.
// Given "--hold", it reads nothing and waits to be ended: a printer that
// has stopped taking data.

#include <windows.h>

#include <cstdlib>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2)
    return 2;
  if (std::wcscmp(argv[1], L"--hold") == 0) {
    ::Sleep(INFINITE);
    return 0;
  }
  HANDLE out = ::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE)
    return 2;
  HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  char buffer[4096];
  DWORD got = 0, put = 0;
  while (::ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0)
    if (!::WriteFile(out, buffer, got, &put, nullptr) || put != got)
      return 2;
  ::CloseHandle(out);
  return argc > 2 ? std::wcstol(argv[2], nullptr, 10) : 0;
}
