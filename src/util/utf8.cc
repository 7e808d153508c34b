#include "util/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zep::utf8 {

const char* first_non_ascii(const char* p, const char* end) {
#if defined(__SSE2__)
  while (end - p >= 64) {
    const __m128i* chunk = reinterpret_cast<const __m128i*>(p);
    const __m128i any = _mm_or_si128(
        _mm_or_si128(_mm_loadu_si128(chunk), _mm_loadu_si128(chunk + 1)),
        _mm_or_si128(_mm_loadu_si128(chunk + 2), _mm_loadu_si128(chunk + 3)));
    if (_mm_movemask_epi8(any) != 0)
      break;
    p += 64;
  }
#endif
  while (end - p >= 8 && ascii_word(p))
    p += 8;
  while (p < end && static_cast<unsigned char>(*p) < 0x80)
    ++p;
  return p;
}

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

// Checks the characters that start in bytes[*at, stop), one at a time,
// the last of which may end past `stop`; false at the first that is not
// well-formed. A character cut by the end of `bytes` is kept in the carry.
bool Validator::check_characters(std::string_view bytes, std::size_t* at,
                                 std::size_t stop) {
  std::size_t i = *at;
  while (i < stop) {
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
      i = bytes.size();
    } else {
      return false;
    }
  }
  *at = i;
  return true;
}

#if defined(__SSE2__)

// Sixteen bytes at a time while they are ASCII and two-byte characters,
// the letters of most European text: a lead byte (0xC2 to 0xDF) must be
// followed by a continuation (0x80 to 0xBF), and a continuation must
// follow a lead. Sixteen bytes holding anything else, or the last bytes,
// go to the character check. Returns where it stopped, after the last
// whole character; false when the bytes are not UTF-8.
bool Validator::check_vector(std::string_view bytes, std::size_t* at) {
  const __m128i after_continuations = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i before_leads = _mm_set1_epi8(static_cast<char>(0xC1));
  const __m128i after_leads = _mm_set1_epi8(static_cast<char>(0xE0));
  std::size_t i = *at;
  unsigned pending = 0;  // the byte before i is a lead waiting for its end
  while (bytes.size() - i >= 16) {
    const __m128i chunk =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(chunk));
    // As signed bytes, 0x80-0xBF is below 0xC0 and 0xC2-0xDF between.
    const unsigned continuations = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmplt_epi8(chunk, after_continuations)));
    const unsigned leads = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpgt_epi8(chunk, before_leads),
                      _mm_cmplt_epi8(chunk, after_leads))));
    if ((high & ~(continuations | leads)) != 0) {
      // Longer characters, or bytes no character has: one at a time from
      // the character the last chunk left open.
      std::size_t from = i - pending;
      if (!check_characters(bytes, &from, i + 16))
        return false;
      i = from;
      pending = 0;
      continue;
    }
    if (continuations != (((leads << 1) | pending) & 0xFFFF))
      return false;
    pending = leads >> 15;
    i += 16;
  }
  *at = i - pending;
  return true;
}

#else

bool Validator::check_vector(std::string_view, std::size_t*) { return true; }

#endif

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
  if (!valid_ || carried_ > 0)
    return;
  valid_ = check_vector(bytes, &i) && check_characters(bytes, &i, bytes.size());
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
