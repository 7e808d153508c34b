#include "platform/os.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace zep {
namespace {

std::string converted(const std::string& text, std::size_t chunk,
                      std::size_t read_size = 4096) {
  std::unique_ptr<InputFile> file = os::utf8_to_pc437(
      std::make_unique<testing::MemoryInputFile>(text, chunk));
  std::string out;
  std::string buffer(read_size, '\0');
  for (;;) {
    std::size_t count = 0;
    EXPECT_TRUE(file->read(buffer.data(), buffer.size(), &count).ok());
    if (count == 0)
      return out;
    out.append(buffer, 0, count);
  }
}

struct CharsetCase {
  const char* name;
  std::string utf8;
  std::string pc437;
};

TEST(Utf8ToPc437, ConvertsInAnyPieces) {
  const CharsetCase cases[] = {
      {"ascii_and_controls", "a\tb\x1b" "E\r\n\f", "a\tb\x1b" "E\r\n\f"},
      {"accents", "h\xc3\xa9llo w\xc3\xb6rld \xc3\x87", "h\x82llo w\x94rld \x80"},
      {"box_drawing", "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90", "\xda\xc4\xbf"},
      {"transliterated", "\xe2\x80\x93 \xe2\x80\x9cq\xe2\x80\x9d \xe2\x82\xac",
       "- \"q\" EUR"},
      {"not_in_437", "\xe2\x9c\x93", "?"},
      // Letters 437 has, one it has not, then more it has, in one run.
      {"letters_around_a_transliteration",
       "\xc3\xa9\xe2\x82\xac\xc3\x9f\xe2\x96\x88", "\x82" "EUR\xe1\xdb"},
      // A DOS file already in 437 is not UTF-8: its bytes pass as they are.
      {"pc437_passes", "\x82\x94\xda\xc4\xff", "\x82\x94\xda\xc4\xff"},
      {"cut_at_the_end", "ab\xc3", "ab\xc3"},
      // Decomposed accents are composed first: e and a combining acute
      // print as 437's é, whatever read cuts between them.
      {"decomposed", "cafe\xcc\x81 A\xcc\x8a o\xcc\x88\xcc\x88",
       "caf\x82 \x8f \x94?"},
      {"decomposed_after_a_dos_byte", "\x82" "e\xcc\x81\x94", "\x82\x82\x94"},
  };
  for (const CharsetCase& c : cases)
    for (std::size_t chunk : {1, 2, 3, 7, 1 << 16}) {
      SCOPED_TRACE(std::string(c.name) + " in reads of " +
                   std::to_string(chunk));
      EXPECT_EQ(converted(c.utf8, chunk), c.pc437);
    }
}

// A long run of text is composed a block at a time, the same whatever the
// block's edges cut.
TEST(Utf8ToPc437, ComposesAcrossLongText) {
  std::string text, expected;
  for (int i = 0; i < 30000; ++i) {
    text += "e\xcc\x81x";
    expected += "\x82x";
  }
  for (std::size_t chunk : {1, 7, 4096, 1 << 16})
    EXPECT_EQ(converted(text, chunk), expected) << chunk;
}

// Latin text is taken sixteen bytes at a time, and looked through for
// marks to compose 64 at a time: a letter (é), two, a character code page
// 437 has not (œ, made "oe"), a longer one (€) and a decomposed é at every
// place of a line of ASCII, after a letter or not, come out as one at a
// time.
TEST(Utf8ToPc437, LettersAtEveryPlaceOfAChunk) {
  const std::string ascii(70, 'x');
  struct Piece {
    std::string utf8, pc437;
  } const pieces[] = {{"\xc3\xa9", "\x82"},
                      {"\xc5\x93", "oe"},
                      {"\xe2\x82\xac", "EUR"},
                      {"\xc3\xa9\xc3\xa9", "\x82\x82"},
                      {"e\xcc\x81", "\x82"}};
  // With and without a ü (437's 0x81) before the line.
  const Piece leads[] = {{"", ""}, {"\xc3\xbc", "\x81"}};
  for (const Piece& piece : pieces)
    for (const Piece& lead : leads)
      for (std::size_t at = 0; at <= ascii.size(); ++at) {
        const std::string text = lead.utf8 + ascii.substr(0, at) +
                                 piece.utf8 + ascii.substr(at) + "\xc3\xa7";
        const std::string expected = lead.pc437 + ascii.substr(0, at) +
                                     piece.pc437 + ascii.substr(at) + "\x87";
        ASSERT_EQ(converted(text, 1 << 16), expected)
            << piece.pc437 << " at " << at << " after " << lead.pc437;
      }
}

TEST(Utf8ToPc437, FitsSmallReads) {
  // "€" is three bytes of 437: a reader asking for little still gets all.
  std::string euros;
  for (int i = 0; i < 1000; ++i)
    euros += "\xe2\x82\xac";
  std::string expected;
  for (int i = 0; i < 1000; ++i)
    expected += "EUR";
  for (std::size_t read_size : {1, 2, 3, 5, 4096})
    EXPECT_EQ(converted(euros, 4096, read_size), expected) << read_size;
}

}  // namespace
}  // namespace zep
