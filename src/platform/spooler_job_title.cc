#include "platform/spooler_job_title.h"

#include <cstddef>
#include <string_view>

namespace zep {
namespace {

constexpr std::size_t kMaxTitle = 255;
constexpr std::string_view kMore = ", ...";

// Length of the well-formed UTF-8 character at the start of `text`, or 0.
std::size_t utf8_length(std::string_view text) {
  auto byte = [&](std::size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  unsigned char lead = byte(0);
  std::size_t length = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2
                     : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  if (length == 0 || length > text.size())
    return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80)
      return 0;
  // Overlong three- and four-byte forms, surrogates and code points past
  // U+10FFFF.
  if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F) ||
      (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F))
    return 0;
  return length;
}

// `name` as the spooler takes it, in at most `room` bytes.
std::string clean_name(std::string_view name, std::size_t room) {
  std::string out;
  while (!name.empty()) {
    std::size_t length = utf8_length(name);
    unsigned char first = static_cast<unsigned char>(name[0]);
    bool shown = length > 1 || (length == 1 && first >= 0x20 && first != 0x7F);
    std::size_t taken = shown ? length : 1;
    if (out.size() + taken > room)
      break;
    if (shown)
      out.append(name.substr(0, length));
    else
      out.push_back('?');
    name.remove_prefix(taken);
  }
  return out;
}

}  // namespace

std::string spooler_job_title(const std::vector<std::string>& files) {
  if (files.empty())
    return "";
  if (files.size() == 1)
    return clean_name(files[0], kMaxTitle);
  return clean_name(files[0], kMaxTitle - kMore.size()) + std::string(kMore);
}

std::string spooler_completion_note(const std::string& queue, long job) {
  return "request id is " + queue + "-" + std::to_string(job) +
         " (1 file(s))\n";
}

}  // namespace zep
