/*
 * Cuts a file's bytes into short line pieces, all from one buffer. next() hands out views into it
 * and calls fill() only when no whole piece is left; fill() moves the remainder to the front and
 * cleans only the new bytes.
 */
#include "listing/dos_text_reader.h"

#include <algorithm>
#include <cstring>

namespace zep {
namespace {

constexpr char kEndOfText = '\x1a';

// Removes every CR from [data, data + size); returns the new size.
std::size_t drop_carriage_returns(char* data, std::size_t size) {
  char* cr = static_cast<char*>(std::memchr(data, '\r', size));
  if (cr == nullptr)
    return size;
  // Each run between CRs moves down over the gap: 5 bytes a\rb\rc become abc.
  char* out = cr;
  const char* in = cr + 1;
  const char* end = data + size;
  while (in < end) {
    const char* next =
        static_cast<const char*>(std::memchr(in, '\r', end - in));
    const char* stop = next ? next : end;
    std::memmove(out, in, stop - in);
    out += stop - in;
    in = stop + 1;
  }
  return out - data;
}

}  // namespace

// Under kMaxPiece bytes are ever kept, so fill() never asks for 0 bytes, which would look like the
// end.
DosTextReader::DosTextReader(InputFile& file, std::size_t chunk)
    : file_(file),
      capacity_(kMaxPiece + std::max<std::size_t>(chunk, 1)),
      buffer_(new char[capacity_]) {}

bool DosTextReader::next(std::string_view& piece) {
  for (;;) {
    const char* text = buffer_.get() + begin_;
    std::size_t available = end_ - begin_;
    // A 300-byte line, LF included, comes as 124, 124 and 52.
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
// buffer and reads after it.
void DosTextReader::fill() {
  std::size_t kept = end_ - begin_;
  std::memmove(buffer_.get(), buffer_.get() + begin_, kept);
  begin_ = 0;
  end_ = kept;
  char* room = buffer_.get() + end_;
  std::size_t count = 0;
  status_ = file_.read(room, capacity_ - end_, &count);
  if (!status_.ok()) {
    ended_ = true;
    return;
  }
  // Tested before CRs go: a read of CRs alone adds nothing, yet the text goes on.
  if (count == 0)
    ended_ = true;
  if (void* stop = std::memchr(room, kEndOfText, count)) {
    count = static_cast<char*>(stop) - room;
    ended_ = true;
  }
  end_ += drop_carriage_returns(room, count);
}

}  // namespace zep
