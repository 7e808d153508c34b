#include "listing/utf8_decision.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes.h"

namespace zep {
namespace {

using testing::MemoryInputFile;
using testing::shout;

struct Read {
  std::string bytes;
  std::string error;                 // the failure that ended the reading
  std::vector<std::uint64_t> asked;  // the offsets the rest was checked from
};

Read read_all(const std::string& text, bool rest_valid, std::size_t chunk,
              std::size_t size, bool fail_at_end = false) {
  Read out;
  auto input = decide_utf8_at_first_need(
      std::make_unique<MemoryInputFile>(text, chunk, fail_at_end), shout,
      [&](std::uint64_t offset) {
        out.asked.push_back(offset);
        return rest_valid;
      });
  std::vector<char> buffer(size);
  for (std::size_t count = 1; count > 0;) {
    Status status = input->read(buffer.data(), size, &count);
    if (!status.ok()) {
      out.error = status.message();
      break;
    }
    out.bytes.append(buffer.data(), count);
  }
  return out;
}

// ASCII is handed out as it is and decides nothing; from the first byte
// that is not, the decoder reads the rest (from the character before it)
// when the rest is UTF-8, and nothing does when it is not. The same
// whatever the reads, down to a byte at a time.
TEST(Utf8Decision, DecidesAtTheFirstByteThatIsNotAscii) {
  struct Case {
    std::string text;
    bool rest_valid;
    std::string bytes;
    std::vector<std::uint64_t> asked;
  } const cases[] = {
      {"plain text\nno more\n", true, "plain text\nno more\n", {}},
      {"", true, "", {}},
      {"cafe\xcc\x81 au lait", true, "cafE\xcc\x81 AU LAIT", {4}},
      {"box \xc4\xc4 end", false, "box \xc4\xc4 end", {4}},
      {"\xc3\xa9t\xc3\xa9", true, "\xc3\xa9T\xc3\xa9", {0}},
      {"x\xff", false, "x\xff", {1}},
  };
  for (const Case& c : cases)
    for (std::size_t chunk : {1, 2, 3, 7, 4096})
      for (std::size_t size : {1, 2, 5, 4096}) {
        Read out = read_all(c.text, c.rest_valid, chunk, size);
        SCOPED_TRACE(c.text + ", chunks of " + std::to_string(chunk) +
                     ", reads of " + std::to_string(size));
        EXPECT_EQ(out.bytes, c.bytes);
        EXPECT_EQ(out.asked, c.asked);
        EXPECT_EQ(out.error, "");
      }
}

// A read that fails comes after every byte read before it, the one held
// back to be decided with what follows too.
TEST(Utf8Decision, AReadErrorComesAfterTheBytesBeforeIt) {
  for (std::size_t chunk : {1, 3, 4096})
    for (std::size_t size : {1, 4096}) {
      Read out = read_all("all ASCII", true, chunk, size, true);
      EXPECT_EQ(out.bytes, "all ASCII");
      EXPECT_EQ(out.error, "Input/output error");
    }
}

}  // namespace
}  // namespace zep
