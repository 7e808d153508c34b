#include "listing/dos_text_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace zep {
namespace {

constexpr char kEndOfText = '\x1a';

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::size_t kWord = 8;

// A mask whose lowest set bit is the high bit of the first byte of `word`
// that is `byte`; zero when there is none. (Bits above the first match may
// be wrong; only the lowest is used.)
std::uint64_t first_byte_mask(std::uint64_t word, unsigned char byte) {
  std::uint64_t x = word ^ (kOnes * byte);
  return (x - kOnes) & ~x & (kOnes << 7);
}

// Copies [in, in + size) to `out` without its CRs; returns the bytes
// written. `out` must have kWord bytes of slack past the copy. DOS text has
// one CR a line: words move whole, and a CR costs one step.
std::size_t copy_without_carriage_returns(const char* in, std::size_t size,
                                          char* out) {
  static_assert(std::endian::native == std::endian::little);
  const char* end = in + size;
  char* start = out;
  while (static_cast<std::size_t>(end - in) >= kWord) {
    std::uint64_t word;
    std::memcpy(&word, in, kWord);
    std::memcpy(out, &word, kWord);
    std::uint64_t mask = first_byte_mask(word, '\r');
    if (mask == 0) {
      in += kWord;
      out += kWord;
    } else {
      std::size_t before = static_cast<std::size_t>(std::countr_zero(mask)) / 8;
      in += before + 1;
      out += before;
    }
  }
  for (; in < end; ++in) {
    *out = *in;
    out += *in != '\r';
  }
  return out - start;
}

}  // namespace

DosTextReader::DosTextReader(InputFile& file, std::size_t chunk)
    : file_(file),
      raw_(std::max<std::size_t>(chunk, 1)),
      buffer_(kMaxPiece + raw_.size() + kWord) {}

bool DosTextReader::next(std::string_view& piece) {
  for (;;) {
    const char* text = buffer_.data() + begin_;
    std::size_t available = end_ - begin_;
    std::size_t window = std::min(available, kMaxPiece);
    std::size_t size = 0;
    if (const void* lf = std::memchr(text, '\n', window))
      size = static_cast<const char*>(lf) - text + 1;
    else if (available >= kMaxPiece)
      size = kMaxPiece;
    else if (ended_)
      size = available;
    if (size > 0 || ended_) {
      piece = std::string_view(text, size);
      begin_ += size;
      return size > 0;
    }
    fill();
  }
}

// Keeps the unfinished piece (shorter than kMaxPiece) at the front of the
// buffer and adds the next read after it.
void DosTextReader::fill() {
  std::size_t kept = end_ - begin_;
  std::memmove(buffer_.data(), buffer_.data() + begin_, kept);
  begin_ = 0;
  end_ = kept;
  InputFile::ReadResult result = file_.read(raw_.data(), raw_.size());
  if (result.error) {
    error_ = result.error;
    ended_ = true;
    return;
  }
  std::size_t count = result.count;
  if (count == 0)
    ended_ = true;
  if (void* stop = std::memchr(raw_.data(), kEndOfText, count)) {
    count = static_cast<char*>(stop) - raw_.data();
    ended_ = true;
  }
  end_ += copy_without_carriage_returns(raw_.data(), count,
                                        buffer_.data() + end_);
}

}  // namespace zep
