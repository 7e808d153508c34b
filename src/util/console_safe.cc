/*
 * Copies text byte by byte, writing one '?' for each control character, so a two-byte C1 control
 * shrinks to one byte.
 */
#include "util/console_safe.h"

#include "util/utf8.h"

namespace zep {

std::string console_safe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      out.push_back('?');
    } else if (std::size_t length = utf8::character_length(text.substr(i));
               length == 2 && utf8::decode(text.substr(i), 2) < 0xA0) {
      out.push_back('?');  // U+0080 to U+009F
      ++i;
    } else {
      // Longer characters and malformed bytes pass through here one byte at a time.
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

}  // namespace zep
