/*
 * Replaces control characters with '?' and copies all other bytes, recognising C1 controls by
 * their UTF-8 form, C2 followed by 80 to 9F.
 */
#include "util/printable.h"

namespace zep {

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      out.push_back('?');
    } else if (c == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      out.push_back('?');  // U+0080 to U+009F
      ++i;
    } else {
      // A C2 that ends the text is copied too.
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

}  // namespace zep
