#include "platform/spooler_job_title.h"

#include <cstddef>
#include <string_view>

#include "util/utf8.h"

namespace zep {
namespace {

constexpr std::size_t kMaxTitle = 255;
constexpr std::string_view kMore = ", ...";

// `name` as the spooler takes it, in at most `room` bytes: what a console
// would show as '?' (console_safe) is '?' here too.
std::string clean_name(std::string_view name, std::size_t room) {
  std::string out;
  while (!name.empty()) {
    std::size_t length = utf8::character_length(name);
    unsigned char first = static_cast<unsigned char>(name[0]);
    // C1 controls (U+0080 to U+009F) are as much controls as C0's.
    bool c1 = length == 2 && utf8::decode(name, 2) < 0xA0;
    bool shown = (length > 1 && !c1) ||
                 (length == 1 && first >= 0x20 && first != 0x7F);
    std::size_t taken = shown || c1 ? length : 1;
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
