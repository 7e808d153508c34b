#ifndef ZEP_UTIL_UTF8_H_
#define ZEP_UTIL_UTF8_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zep::utf8 {

// Eight bytes from `p`, all ASCII: most text is nothing else, and this
// passes over it a word at a time.
inline bool ascii_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080u) == 0;
}

// The first byte from 0x80 in [p, end), or end: 64 bytes at a time.
const char* first_non_ascii(const char* p, const char* end);

// Whether `c` continues a character rather than starting one.
inline bool is_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length in bytes of the well-formed character at the start of
// `text`, or 0 when the bytes there are not one (a stray continuation, an
// overlong form, a surrogate, past U+10FFFF, or cut short).
std::size_t character_length(std::string_view text);

// Whether `text` is the start, short of its end, of a well-formed
// character: one that the next bytes may finish.
bool is_cut_character(std::string_view text);

// The code point of the well-formed character of `length` bytes at the
// start of `text`.
char32_t decode(std::string_view text, std::size_t length);

// Appends `c`, a code point of the Basic Multilingual Plane.
void append(std::string& out, char32_t c);

// Whether a text, given in blocks of any size, is well-formed UTF-8
// throughout: a character may be cut between two blocks, not at the end.
class Validator {
 public:
  void feed(std::string_view bytes);
  bool finish() const { return valid_ && carried_ == 0; }
  // Whether a byte so far is not UTF-8: nothing after it can mend that.
  bool ill_formed() const { return !valid_; }

 private:
  bool check_characters(std::string_view bytes, std::size_t* at,
                        std::size_t stop);
  bool check_vector(std::string_view bytes, std::size_t* at);

  char carry_[4] = {};  // a character cut by the end of a block
  std::size_t carried_ = 0;
  bool valid_ = true;
};

}  // namespace zep::utf8

#endif  // ZEP_UTIL_UTF8_H_
