#include "listing/decode_in_pieces.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes.h"
#include "platform/os.h"

namespace zep {
namespace {

using testing::MemoryInputFile;

struct Read {
  std::string text;
  Status status;  // the first failure, which ends the reading
};

Read read_all(InputFile& file) {
  Read read;
  char buffer[4096];
  for (;;) {
    std::string_view bytes;
    read.status = file.read_view(buffer, sizeof buffer, &bytes);
    read.text.append(bytes);
    if (!read.status.ok() || bytes.empty())
      return read;
  }
}

Read decoded_in_pieces(const std::string& text, InputDecoder decode,
                       std::size_t piece_size, std::size_t workers,
                       std::size_t chunk, bool fail_at_end = false) {
  std::unique_ptr<InputFile> file =
      std::make_unique<MemoryInputFile>(text, chunk, fail_at_end);
  std::unique_ptr<InputFile> pieces =
      decode_in_pieces(&file, decode, piece_size, workers);
  EXPECT_NE(pieces, nullptr);
  if (pieces == nullptr)
    return {};
  return read_all(*pieces);
}

std::string decoded_whole(const std::string& text) {
  std::unique_ptr<InputFile> file =
      os::utf8_to_pc437(std::make_unique<MemoryInputFile>(text));
  return read_all(*file).text;
}

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i)
    all += text;
  return all;
}

// Cut wherever the pieces may be, the text decodes to what one decoder
// makes of it whole: letters joined with the marks after them, characters
// cut short, bytes that are not UTF-8, stand-ins of several bytes, and
// runs with nowhere to cut that leave the rest to the reader.
TEST(DecodeInPieces, SameTextAsOneDecoder) {
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"accents and marks",
       repeated(
           "cafe\xcc\x81 na\xc3\xafve e\xcc\x81\xcc\xa3 \xc3\xa9\xcc\x81\r\n",
           40)},
      {"latin letters alone", repeated("\xc3\xa9\xc3\xa0\xc3\xbc", 300)},
      {"no ascii, no latin", repeated("\xe4\xb8\xad\xe6\x96\x87", 200) + "end"},
      {"not utf-8", repeated("a\xc3 b\xe2\x82 c\xff\x80 d\xe2\x82\xac \xc2\xa9 "
                             "\xf0\x9f\x98\x80\xc3",
                             60)},
      {"ascii", repeated("plain text, line after line\r\n", 50)},
  };
  for (const Case& c : cases) {
    const std::string whole = decoded_whole(c.text);
    for (std::size_t piece : {3u, 16u, 100u, 4096u})
      for (std::size_t workers : {1u, 2u, 3u})
        for (std::size_t chunk : {1u, 7u, 1u << 20}) {
          SCOPED_TRACE(std::string(c.name) + ", pieces of " +
                       std::to_string(piece) + ", " + std::to_string(workers) +
                       " workers, reads of " + std::to_string(chunk));
          const Read read = decoded_in_pieces(c.text, os::utf8_to_pc437, piece,
                                              workers, chunk);
          EXPECT_TRUE(read.status.ok()) << read.status.message();
          EXPECT_EQ(read.text, whole);
        }
  }
}

// A read that fails ends the text after all that was read before it, the
// bytes left after the last cut among them.
TEST(DecodeInPieces, AReadErrorComesAfterAllThatWasRead) {
  const std::string text = repeated("abc def\xc3\xa9", 50) + "xyz";
  for (std::size_t piece : {8u, 64u, 1024u}) {
    SCOPED_TRACE(piece);
    const Read read =
        decoded_in_pieces(text, testing::shout, piece, 2, 5, true);
    EXPECT_EQ(read.status.message(), "Input/output error");
    std::string shouted = text;
    for (char& c : shouted)
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    EXPECT_EQ(read.text, shouted);
  }
}

class Refusing : public InputFile {
 public:
  Status read(char*, std::size_t, std::size_t* count) override {
    *count = 0;
    return Status::error("UTF-8 to code page 437: Invalid argument");
  }
};
std::unique_ptr<InputFile> refuse(std::unique_ptr<InputFile>) {
  return std::make_unique<Refusing>();
}

// A decoder's failure ends the text there, as it would decoding it whole.
TEST(DecodeInPieces, ADecodersFailureEndsTheText) {
  const Read read =
      decoded_in_pieces(repeated("text ", 1000), refuse, 64, 2, 1 << 20);
  EXPECT_EQ(read.status.message(), "UTF-8 to code page 437: Invalid argument");
  EXPECT_EQ(read.text, "");
}

// Put down after a little has been read, with workers waiting for slots,
// reading or decoding: it stops them and is gone.
TEST(DecodeInPieces, PutDownPartWayItStops) {
  const std::string text = repeated("caf\xc3\xa9 ", 20000);
  for (std::size_t taken : {0u, 1u, 5u}) {
    std::unique_ptr<InputFile> file =
        std::make_unique<MemoryInputFile>(text, 1000);
    std::unique_ptr<InputFile> pieces =
        decode_in_pieces(&file, os::utf8_to_pc437, 512, 2);
    ASSERT_NE(pieces, nullptr);
    char buffer[100];
    for (std::size_t i = 0; i < taken; ++i) {
      std::string_view bytes;
      ASSERT_TRUE(pieces->read_view(buffer, sizeof buffer, &bytes).ok());
      EXPECT_FALSE(bytes.empty());
    }
  }
}

}  // namespace
}  // namespace zep
