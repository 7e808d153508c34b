/*
 * Converts strings between UTF-8 and Windows' UTF-16, and turns a Windows error code into a Status
 * with the system's own text. Both conversions call the API twice, first for the size and then for
 * the characters; from_error_code uses to_utf8 on the message.
 */
#include <windows.h>

#include "platform/platform-win32.h"

namespace zep::os {

std::wstring to_wide(std::string_view utf8) {
  if (utf8.empty())
    return {};
  // With an explicit length no terminator is counted: the two bytes of "é" give a size of 1.
  int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                                   static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), size);
  return wide;
}

std::string to_utf8(std::wstring_view wide) {
  if (wide.empty())
    return {};
  int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(),
                                   static_cast<int>(wide.size()), nullptr, 0,
                                   nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                        utf8.data(), size, nullptr, nullptr);
  return utf8;
}

Status from_error_code(std::string_view context, unsigned long code) {
  wchar_t* text = nullptr;
  // ALLOCATE_BUFFER makes the system allocate the text and store its address in `text`, hence the
  // cast and the LocalFree.
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason;
  if (length > 0)
    reason = to_utf8(std::wstring_view(text, length));
  if (text != nullptr)
    ::LocalFree(text);
  // The system's texts end with a period and CR LF; ours end with neither.
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.'))
    reason.pop_back();
  // A code the system has no text for is still reported, by its number.
  if (reason.empty())
    reason = "Windows error " + std::to_string(code);
  if (context.empty())
    return Status::error(std::move(reason));
  return Status::error(std::string(context) + ": " + reason);
}

}  // namespace zep::os
