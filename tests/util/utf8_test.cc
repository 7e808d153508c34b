#include "util/utf8.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <string_view>

namespace zep {
namespace {

TEST(Utf8, CharacterLength) {
  struct Case {
    std::string text;
    std::size_t length;
  } const cases[] = {
      {"a", 1},
      {"\xc3\xa9x", 2},           // é
      {"\xe2\x82\xac", 3},        // €
      {"\xf0\x9f\x98\x80", 4},    // U+1F600
      {"", 0},
      {"\x80", 0},                // a continuation alone
      {"\xc0\xaf", 0},            // overlong '/'
      {"\xe0\x80\xaf", 0},        // overlong, three bytes
      {"\xed\xa0\x80", 0},        // a surrogate
      {"\xf4\x90\x80\x80", 0},    // past U+10FFFF
      {"\xe2\x82", 0},            // cut short
      {"\xc3(", 0},               // not continued
  };
  for (const Case& c : cases)
    EXPECT_EQ(utf8::character_length(c.text), c.length) << c.text;
}

TEST(Utf8, DecodeAndAppendAgree) {
  for (char32_t c : {U'A', U'\u00e9', U'\u0085', U'\u20ac', U'\u2591'}) {
    std::string text;
    utf8::append(text, c);
    ASSERT_EQ(utf8::character_length(text), text.size());
    EXPECT_EQ(utf8::decode(text, text.size()), c);
  }
}

// Valid throughout, whatever the blocks; a cut at the very end is not.
TEST(Utf8, ValidatesAcrossBlocks) {
  struct Case {
    std::string text;
    bool valid;
  } const cases[] = {
      {"plain ASCII\n", true},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", true},
      {"", true},
      {"\xc4\xb3\xc3", false},        // cut at the end
      {"box \xc4\xb3\xc3\xb4 x", true},  // PC437 bytes that pair up
      {"box \xc4\xc4\xb3", false},     // PC437 that does not
      {"\xed\xa0\x80", false},         // a surrogate
      {"\x80", false},
  };
  for (const Case& c : cases)
    for (std::size_t block = 1; block <= 5; ++block) {
      utf8::Validator validator;
      for (std::size_t i = 0; i < c.text.size(); i += block)
        validator.feed(std::string_view(c.text).substr(i, block));
      EXPECT_EQ(validator.finish(), c.valid) << c.text << " in " << block;
    }
}

// A byte from 0x80 at every place of a stretch, every start and end: found
// where a byte-by-byte search finds it.
TEST(Utf8, FirstNonAsciiIsTheFirst) {
  for (std::size_t at = 0; at <= 150; ++at) {
    std::string buffer(150, 'x');
    if (at < buffer.size())
      buffer[at] = '\x80';
    const char* base = buffer.data();
    for (std::size_t from = 0; from <= 150; from += 7)
      for (std::size_t end = from; end <= 150; ++end) {
        const char* expected = base + (at >= from && at < end ? at : end);
        ASSERT_EQ(utf8::first_non_ascii(base + from, base + end), expected)
            << at << " in [" << from << ", " << end << ")";
      }
  }
}

// Whether `text` is UTF-8 throughout, a character at a time: what the
// validator must say, however fast it goes.
bool well_formed(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8::character_length(text.substr(at));
    if (length == 0)
      return false;
    at += length;
  }
  return true;
}

// Text of ASCII and two-byte letters (which the validator takes sixteen
// bytes at a time) mixed with longer characters and broken ones, in
// blocks of every size: it agrees with the character-by-character check.
TEST(Utf8, ValidatorAgreesWithTheCharacterCheck) {
  // The longer characters, last, come one time in twenty.
  const std::string pieces[] = {
      "a", "word ", "\xc3\xa9", "\xc2\x80", "\xdf\xbf", "\xe2\x82\xac",
      "\xf0\x9f\x98\x80", "\xef\xbf\xbd"};
  const std::string breaks[] = {"\x80", "\xc3", "\xc1\xbf", "\xe2\x82",
                                "\xed\xa0\x80", "\xff", "\xc3(", "\xf4\x90"};
  std::mt19937 rng(1990);
  auto piece = [&] {
    return rng() % 20 == 0 ? pieces[5 + rng() % 3] : pieces[rng() % 5];
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t count = rng() % 200;
    for (std::size_t i = 0; i < count; ++i)
      text += piece();
    if (round % 2 == 1)
      text.insert(rng() % (text.size() + 1), breaks[rng() % std::size(breaks)]);
    const std::size_t block = 1 + rng() % 400;
    utf8::Validator validator;
    for (std::size_t i = 0; i < text.size(); i += block)
      validator.feed(std::string_view(text).substr(i, block));
    ASSERT_EQ(validator.finish(), well_formed(text))
        << "round " << round << " in blocks of " << block;
  }
}

}  // namespace
}  // namespace zep
