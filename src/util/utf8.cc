#include "util/utf8.h"

namespace zep::utf8 {

std::size_t character_length(std::string_view text) {
  if (text.empty())
    return 0;
  auto byte = [&](std::size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  unsigned char lead = byte(0);
  std::size_t length = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2
                     : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  if (length == 0 || length > text.size())
    return 0;
  for (std::size_t i = 1; i < length; ++i)
    if (!is_continuation(text[i]))
      return 0;
  // Overlong three- and four-byte forms, surrogates and code points past
  // U+10FFFF.
  if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F) ||
      (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F))
    return 0;
  return length;
}

char32_t decode(std::string_view text, std::size_t length) {
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = static_cast<unsigned char>(text[0]) & kLeadBits[length];
  for (std::size_t i = 1; i < length; ++i)
    c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  return c;
}

bool is_cut_character(std::string_view text) {
  auto byte = [&](std::size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  unsigned char lead = byte(0);
  std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3
                     : lead < 0xF5 ? 4 : 0;
  if (length == 0 || text.size() >= length)
    return false;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (!is_continuation(text[i]))
      return false;
  if (text.size() < 2)
    return true;
  return !((lead == 0xE0 && byte(1) < 0xA0) ||
           (lead == 0xED && byte(1) > 0x9F) ||
           (lead == 0xF0 && byte(1) < 0x90) ||
           (lead == 0xF4 && byte(1) > 0x8F));
}

void Validator::feed(std::string_view bytes) {
  std::size_t i = 0;
  // The end of a character the last block cut.
  while (valid_ && carried_ > 0 && i < bytes.size()) {
    carry_[carried_++] = bytes[i++];
    std::string_view so_far(carry_, carried_);
    if (character_length(so_far) == carried_)
      carried_ = 0;
    else if (!is_cut_character(so_far))
      valid_ = false;
  }
  while (valid_ && i < bytes.size()) {
    // ASCII, eight bytes at a time: most text is nothing else.
    while (i + 8 <= bytes.size() && ascii_word(bytes.data() + i))
      i += 8;
    if (i == bytes.size())
      break;
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The two-byte letters of Latin text, without the general rule.
    if (lead >= 0xC2 && lead < 0xE0 && i + 1 < bytes.size() &&
        is_continuation(bytes[i + 1])) {
      i += 2;
      continue;
    }
    std::string_view rest = bytes.substr(i);
    if (std::size_t length = character_length(rest); length > 0) {
      i += length;
    } else if (is_cut_character(rest)) {
      carried_ = rest.size();
      rest.copy(carry_, carried_);
      return;
    } else {
      valid_ = false;
    }
  }
}

void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace zep::utf8
