/*
 * Compares is_utf8_from, which judges a file in pieces on several threads, with one pass of
 * utf8::Validator over the same bytes. PositionalFile plays a regular file whose short reads,
 * outdated size and failures a test can choose; fixed and random texts run over it in pieces of a
 * few bytes, so that characters straddle the cuts. Further tests take a file that changed size,
 * one that fails, a stream read in sequence and a real file of the platform. A failed read counts
 * as UTF-8, so a true verdict alone does not show that the bytes were seen.
 */
#include "listing/utf8_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fakes.h"
#include "platform/platform.h"
#include "util/utf8.h"

namespace zep {
namespace {

// A regular file in memory: read_at() hands out at most `chunk` bytes a
// call, the size given when opened may be smaller than the text (it grew
// since), and a positional read from `fail_from` on fails.
class PositionalFile : public InputFile {
 public:
  PositionalFile(std::string text, std::size_t chunk, std::uint64_t size,
                 std::uint64_t fail_from = ~0ull)
      : text_(std::move(text)), chunk_(chunk), size_(size),
        fail_from_(fail_from) {}
  // The text is copied, not moved, into the other constructor: arguments are evaluated in no fixed
  // order, and a move could empty it before text.size() is taken.
  explicit PositionalFile(std::string text, std::size_t chunk = 1 << 20)
      : PositionalFile(text, chunk, text.size()) {}

  Status read(char*, std::size_t, std::size_t* count) override {
    *count = 0;
    return Status::error("read() is not for the pieces");
  }
  std::uint64_t positional_size() const override { return size_; }
  Status read_at(std::uint64_t offset, char* buffer, std::size_t size,
                 std::size_t* count) override {
    *count = 0;
    // The end of the request decides, not the bytes there are: with fail_from 50, 10 bytes from 40
    // succeed and 10 from 45 fail. The default is the largest offset, which no sum exceeds.
    if (offset + size > fail_from_)
      return Status::error("Input/output error");
    // At or past the end the read succeeds with a count of 0.
    if (offset >= text_.size())
      return {};
    *count = std::min({size, chunk_, text_.size() - offset});
    std::memcpy(buffer, text_.data() + offset, *count);
    return {};
  }

 private:
  const std::string text_;
  const std::size_t chunk_;
  const std::uint64_t size_;
  const std::uint64_t fail_from_;
};

bool serial_verdict(const std::string& text, std::size_t offset) {
  utf8::Validator check;
  check.feed(std::string_view(text).substr(offset));
  // finish() also turns down a text that stops inside a character, such as one ending in \xE2\x82.
  return check.finish();
}

// Every cut of the text into pieces of 1 to 9 bytes, on 1 to 4 threads,
// gives the verdict of one pass over the same bytes.
void expect_verdict_at_every_cut(const std::string& text, std::size_t offset,
                                 bool expected) {
  // A failed ASSERT returns from this helper, so the cuts are not tried against a wrong
  // expectation.
  ASSERT_EQ(serial_verdict(text, offset), expected) << "the case itself";
  for (std::size_t piece = 1; piece <= 9; ++piece) {
    for (unsigned threads = 1; threads <= 4; ++threads) {
      PositionalFile file(text, 3);
      EXPECT_EQ(is_utf8_from(file, offset, {piece, threads}), expected)
          << "piece " << piece << ", threads " << threads;
    }
  }
}

TEST(Utf8Check, PiecesCutAnywhereInACharacter) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t offset;
    bool utf8;
  };
  // A piece can rightly begin with up to three continuation bytes, the rest of a character begun
  // before it. A fourth belongs to no character, hence the runs of four; and at the offset itself
  // even one is stray, since nothing before it counts.
  const std::vector<Case> cases = {
      {"ASCII", "plain text, nothing else\n", 0, true},
      {"letters of every length", "caf\xC3\xA9 \xE2\x82\xAC 5 \xF0\x9F\x98\x80!", 0,
       true},
      {"letters side by side",
       "\xC3\xA9\xC3\xA9\xE2\x82\xAC\xE2\x82\xAC\xF0\x9F\x98\x80\xC3\xA9", 0,
       true},
      {"a stray continuation after a letter", "ab\xC3\xA9\xA9" "cd", 0, false},
      {"four continuations after a lead", "ab\xF0\x9F\x98\x80\x80" "cd", 0,
       false},
      {"four continuations alone", "abc\x80\x80\x80\x80zz", 2, false},
      {"a letter cut by the end", "abcdef\xE2\x82", 0, false},
      {"a lead and no more", "abcdefgh\xC3", 0, false},
      {"an overlong slash", "abc\xC0\xAF" "def", 0, false},
      {"a surrogate", "abc\xED\xA0\x80", 0, false},
      {"Latin-1 at the end", "abcdefghijkl\xE9", 0, false},
      {"from the first letter", "ab\xC3\xA9" "cd", 2, true},
      {"a stray continuation at the offset", "ab\xA9" "cd", 2, false},
      {"from the end", "abc", 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_verdict_at_every_cut(c.text, c.offset, c.utf8);
  }
}

TEST(Utf8Check, RandomTextsAgreeWithOnePass) {
  const std::vector<std::string> parts = {
      "a", "b c", "\n", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
      "\x80", "\xC3", "\xE2\x82", "\xFF", "\xC0\xAF", "\xF4\x90\x80\x80"};
  std::mt19937 random(2412);
  int ill_formed = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int length = 1 + static_cast<int>(random() % 40);
    // Mostly well formed, so that both verdicts come up often.
    const bool clean = random() % 2 == 0;
    for (int i = 0; i < length; ++i)
      text += parts[random() % (clean ? 6 : parts.size())];
    // The offset may equal the size, leaving nothing to check, or fall inside a character, which
    // makes even a clean text ill formed from there.
    const std::size_t offset = random() % (text.size() + 1);
    const std::size_t piece = 1 + random() % 17;
    const unsigned threads = 1 + random() % 4;
    PositionalFile file(text, 1 + random() % 8);
    // Parts can join into a letter, as \xC3 and \x80 do, so the verdict has to come from the bytes
    // and not from the parts drawn.
    const bool expected = serial_verdict(text, offset);
    ill_formed += !expected;
    ASSERT_EQ(is_utf8_from(file, offset, {piece, threads}), expected)
        << "round " << round << ", offset " << offset << ", piece " << piece
        << ", text " << ::testing::PrintToString(text);
  }
  EXPECT_GT(ill_formed, 400);
  EXPECT_LT(ill_formed, 1600);
}

TEST(Utf8Check, TheLastPieceRunsToWhereTheFileEndsNow) {
  // Opened at 12 bytes; the text grew a Latin-1 letter since.
  const std::string text = "abcdefghijkl and more \xE9";
  // Pieces of 4 cover the 12 bytes known at opening; the \xE9 at index 22 is found only if the
  // last one reads on.
  PositionalFile grown(text, 1 << 20, 12);
  EXPECT_FALSE(is_utf8_from(grown, 0, {4, 3}));
  // Or shrank: the pieces past its end are empty.
  PositionalFile shrunk("ab\xC3\xA9", 1 << 20, 40);
  EXPECT_TRUE(is_utf8_from(shrunk, 0, {4, 3}));
}

TEST(Utf8Check, AFileThatCannotBeReadSaysNothing) {
  // The \xE9 is at index 100, beyond the 50 bytes that can be read, so no ill-formed byte is ever
  // seen and the verdict stays true.
  PositionalFile failing(std::string(100, 'a') + "\xE9", 1 << 20, 101, 50);
  EXPECT_TRUE(is_utf8_from(failing, 0, {10, 4}));
}

// Not positional: read through, in reads of 5 bytes, the bytes before the
// offset passed over.
TEST(Utf8Check, AStreamIsReadThroughFromTheOffset) {
  // The \xE9 is at index 2, just before the offset; starting one byte early would make the verdict
  // false.
  testing::MemoryInputFile before("ab\xE9 then \xC3\xA9", 5);
  EXPECT_TRUE(is_utf8_from(before, 3));
  testing::MemoryInputFile after("ab\xC3\xA9 then \xE9", 5);
  EXPECT_FALSE(is_utf8_from(after, 2));
}

// The platform's own files, read at offsets on several threads.
TEST(Utf8Check, ARegularFileOfThePlatform) {
  const std::string path = ::testing::TempDir() + "zep-utf8-check.txt";
  std::string text;
  for (int i = 0; i < 3000; ++i)
    text += "caf\xC3\xA9 \xE2\x82\xAC ";
  StopRequest stop;
  std::unique_ptr<Platform> platform = make_platform({}, stop);
  // The two files differ only in their tail: a lone lead byte after 30000 well-formed ones must
  // turn the verdict.
  for (const std::string& tail : {std::string("end"), std::string("\xC3")}) {
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fwrite(tail.data(), 1, tail.size(), out);
    std::fclose(out);
    std::unique_ptr<InputFile> file;
    ASSERT_TRUE(platform->open_input_file(path, &file).ok());
    EXPECT_EQ(file->positional_size(), text.size() + tail.size());
    EXPECT_EQ(is_utf8_from(*file, 3, {1000, 4}), tail == "end");
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace zep
