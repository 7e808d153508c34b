/*
 * Runs DosTextReader over in-memory files and compares the pieces it hands out: text cut after a
 * line feed or at 124 bytes, whichever comes first, with carriage returns dropped and Ctrl-Z as
 * the end. One table of inputs is run at three read sizes; two further tests cover a read that
 * fails and a file of many buffers. All of them drain the reader through read_pieces().
 */
#include "listing/dos_text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes.h"

namespace zep {
namespace {

using testing::MemoryInputFile;

// Copies each piece into a string of its own before asking for the next, since a string_view keeps
// no bytes alive. An input with no pieces gives an empty vector.
std::vector<std::string> read_pieces(DosTextReader& reader) {
  std::vector<std::string> pieces;
  std::string_view piece;
  while (reader.next(piece))
    pieces.emplace_back(piece);
  return pieces;
}

struct ReaderCase {
  const char* name;
  std::string input;
  std::vector<std::string> pieces;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

// With its line feed, k123 is exactly one 124-byte piece; k124 fills a piece and pushes the line
// feed into the next; k52 is what 300 bytes leave after two full pieces.
const std::string k123(123, 'a'), k124(124, 'b'), k52(52, 'c');

const ReaderCase kCases[] = {
    {"empty", "", {}},
    {"lines", "one\ntwo\n", {"one\n", "two\n"}},
    {"last_line_without_lf", "one\ntwo", {"one\n", "two"}},
    {"crlf_becomes_lf", "a\r\nb\r\n", {"a\n", "b\n"}},
    {"lone_cr_dropped", "a\rb\n\r", {"ab\n"}},
    {"only_crs", "\r\r\r", {}},
    {"ctrl_z_ends_text", "a\nb\x1a" "c\nd\n", {"a\n", "b"}},
    {"ctrl_z_first", "\x1a" "abc", {}},
    {"nul_kept", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
    {"control_bytes_kept", "\x0c\x1b" "E\t\n", {"\x0c\x1b" "E\t\n"}},
    {"123_and_lf_fit_one_piece", k123 + "\n", {k123 + "\n"}},
    {"124_then_lf_alone", k124 + "\n", {k124, "\n"}},
    {"124_crlf_then_lf_alone", k124 + "\r\n", {k124, "\n"}},
    {"crs_do_not_count", std::string(10, '\r') + k123 + "\r\n", {k123 + "\n"}},
    {"300_in_three", k124 + k124 + k52 + "\n", {k124, k124, k52 + "\n"}},
    {"124_at_end_of_file", k124, {k124}},
    {"empty_lines", "\n\n", {"\n", "\n"}},
};

class DosTextReaderTest
    : public ::testing::TestWithParam<std::tuple<ReaderCase, std::size_t>> {};

// Every case with reads of 1 byte, of a few bytes and of everything, and a
// buffer smaller than a piece: piece boundaries must not depend on reads.
TEST_P(DosTextReaderTest, SplitsIntoPieces) {
  const auto& [c, chunk] = GetParam();
  MemoryInputFile file(c.input, chunk);
  // One number sets both the read size and the buffer size, so at 1 a full piece has to be
  // gathered over many refills.
  DosTextReader reader(file, chunk);
  EXPECT_EQ(read_pieces(reader), c.pieces);
  EXPECT_TRUE(reader.status().ok());
  std::string_view piece;
  EXPECT_FALSE(reader.next(piece)) << "stays ended";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DosTextReaderTest,
    ::testing::Combine(::testing::ValuesIn(kCases),
                       ::testing::Values(1, 7, 1 << 20)),
    [](const auto& info) {
      // Gives names such as crlf_becomes_lf_read7. GoogleTest takes only letters, digits and
      // underscores here and wants each name unique, which binds the case names too.
      return std::string(std::get<0>(info.param).name) + "_read" +
             std::to_string(std::get<1>(info.param));
    });

TEST(DosTextReader, ReadErrorKeepsWhatWasRead) {
  MemoryInputFile file("one\ntwo\nthr", 4, /*fail_at_end=*/true);
  DosTextReader reader(file);
  // The unfinished "thr" must come out as a last piece before next() returns false; only then is
  // the error looked at.
  EXPECT_EQ(read_pieces(reader),
            (std::vector<std::string>{"one\n", "two\n", "thr"}));
  ASSERT_FALSE(reader.status().ok());
  EXPECT_EQ(reader.status().message(), "Input/output error");
}

TEST(DosTextReader, LongFileStreamsInPieces) {
  std::string line = std::string(200, 'x') + "\r\n";
  std::string text;
  for (int i = 0; i < 5000; ++i)
    text += line;
  MemoryInputFile file(text, 4093);
  DosTextReader reader(file, 1000);
  std::vector<std::string> pieces = read_pieces(reader);
  // Each line is 201 bytes once its carriage return is gone, so it makes two pieces, 124 and 77
  // bytes, and 5000 lines make 10000. Neither 4093 nor 1000 is a multiple of the 202 input bytes,
  // so read and buffer ends fall at shifting places in the lines.
  ASSERT_EQ(pieces.size(), 10000u);
  EXPECT_EQ(pieces[0], std::string(124, 'x'));
  EXPECT_EQ(pieces[9999], std::string(76, 'x') + "\n");
}

}  // namespace
}  // namespace zep
