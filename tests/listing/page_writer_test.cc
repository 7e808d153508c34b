#include "listing/page_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fakes.h"

namespace zep {
namespace {

// The listing of `input` with line numbers and no page breaks, fed to the
// writer in blocks of `chunk` bytes: the numbers show where each piece
// begins.
std::string numbered_listing(const std::string& input, std::size_t chunk,
                             ScanPath scan) {
  ListingOptions options;
  options.line_numbers = true;
  options.page_length = 1 << 30;
  testing::MemoryDestination destination;
  testing::FixedClock clock({});
  PrinterStream printer(destination);
  PageWriter pages(options, printer, clock, scan);
  for (std::size_t at = 0; at < input.size() && !pages.ended(); at += chunk)
    pages.write(input.data() + at, std::min(chunk, input.size() - at));
  pages.finish();
  printer.close();
  return destination.bytes;
}

std::string numbered(const std::vector<std::string>& pieces) {
  std::string out;
  LineNumberText number;
  for (const std::string& piece : pieces) {
    out.append(number.text());
    out.append(piece);
    number.next();
  }
  return out;
}

struct ReaderCase {
  const char* name;
  std::string input;
  std::vector<std::string> pieces;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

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

class PageWriterPieces
    : public ::testing::TestWithParam<
          std::tuple<ReaderCase, std::size_t, ScanPath>> {};

// Every case with blocks of 1 byte, of a few bytes and of everything, on
// both scans: piece boundaries must not depend on either.
TEST_P(PageWriterPieces, SplitsIntoPieces) {
  const auto& [c, chunk, scan] = GetParam();
  EXPECT_EQ(numbered_listing(c.input, chunk, scan), numbered(c.pieces));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageWriterPieces,
    ::testing::Combine(::testing::ValuesIn(kCases),
                       ::testing::Values(1, 7, 1 << 20),
                       ::testing::Values(ScanPath::scalar, ScanPath::vector)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_read" +
             std::to_string(std::get<1>(info.param)) +
             (std::get<2>(info.param) == ScanPath::vector ? "_vector"
                                                          : "_scalar");
    });

TEST(PageWriter, LongFileStreamsInPieces) {
  std::string line = std::string(200, 'x') + "\r\n";
  std::string text;
  for (int i = 0; i < 5000; ++i)
    text += line;
  std::vector<std::string> pieces;
  for (int i = 0; i < 5000; ++i) {
    pieces.push_back(std::string(124, 'x'));
    pieces.push_back(std::string(76, 'x') + "\n");
  }
  for (ScanPath scan : {ScanPath::scalar, ScanPath::vector})
    EXPECT_EQ(numbered_listing(text, 4093, scan), numbered(pieces));
}

// Every place a special byte can stand, every window and every readable
// end in a small buffer: the vector copy stops where the scalar one does,
// having copied the same bytes.
TEST(SpecialBytes, VectorCopyStopsWhereTheScalarOneDoes) {
  for (char special : {'\r', '\n', '\x1a'}) {
    for (std::size_t at = 0; at <= 40; ++at) {
      std::string buffer;
      for (std::size_t i = 0; i < 40; ++i)
        buffer += static_cast<char>('a' + i % 26);
      if (at < buffer.size())
        buffer[at] = special;
      const char* base = buffer.data();
      for (std::size_t from = 0; from <= 40; ++from)
        for (std::size_t stop = from; stop <= 40; ++stop)
          for (std::size_t end : {stop, std::min<std::size_t>(stop + 9, 40),
                                  std::size_t{40}}) {
            std::string scalar(40 + kCopySlack, '-'), vector = scalar;
            const char* s_end =
                copy_plain_scalar(base + from, base + stop, scalar.data());
            const char* v_end = copy_plain_vector(
                base + from, base + stop, base + end, vector.data());
            ASSERT_EQ(v_end, s_end) << "special at " << at << ", from "
                                    << from << " to " << stop;
            std::size_t copied = static_cast<std::size_t>(s_end - base) - from;
            ASSERT_EQ(vector.substr(0, copied), scalar.substr(0, copied));
          }
    }
  }
}

// Every byte value at every place of a stretch, against the scalar scan:
// the vector one, finding or copying, stops at the same control code, or
// at the stop, having copied the same bytes.
TEST(SpecialBytes, VectorControlScanStopsWhereTheScalarOneDoes) {
  for (int value = 0; value < 256; ++value) {
    for (std::size_t at = 0; at < 40; ++at) {
      std::string buffer(40, 'x');
      buffer[at] = static_cast<char>(value);
      const char* base = buffer.data();
      for (std::size_t from = 0; from <= 40; from += 3)
        for (std::size_t stop = from; stop <= 40; ++stop) {
          const char* scalar = find_control_scalar(base + from, base + stop);
          ASSERT_EQ(find_control_vector(base + from, base + stop), scalar)
              << "byte " << value << " at " << at << ", from " << from
              << " to " << stop;
          for (std::size_t end : {stop, std::size_t{40}}) {
            std::string copy(40 + kCopySlack, '-');
            ASSERT_EQ(copy_text_vector(base + from, base + stop, base + end,
                                       copy.data()),
                      scalar)
                << "byte " << value << " at " << at << ", from " << from
                << " to " << stop << ", readable to " << end;
            const std::size_t copied =
                static_cast<std::size_t>(scalar - base) - from;
            ASSERT_EQ(copy.substr(0, copied), buffer.substr(from, copied));
          }
        }
    }
  }
}

TEST(PageWriter, BothScansAgreeOnRandomText) {
  std::mt19937 rng(1990);
  const char alphabet[] = "ab\r\n\x1a\t\0";
  for (int round = 0; round < 200; ++round) {
    std::string text;
    std::size_t size = rng() % 2000;
    for (std::size_t i = 0; i < size; ++i)
      text += (rng() % 8 == 0) ? alphabet[rng() % 7] : 'x';
    std::size_t chunk = 1 + rng() % 300;
    EXPECT_EQ(numbered_listing(text, chunk, ScanPath::vector),
              numbered_listing(text, chunk, ScanPath::scalar))
        << "round " << round;
  }
}

}  // namespace
}  // namespace zep
