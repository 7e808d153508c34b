#ifndef ZEP_LISTING_DOS_TEXT_READER_H_
#define ZEP_LISTING_DOS_TEXT_READER_H_

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/input_file.h"
#include "util/status.h"

namespace zep {

// Reads a file as DOS text, in line pieces. Every CR is dropped, wherever it
// stands; a Ctrl-Z (0x1A) ends the text. A piece runs up to and including
// the next line feed but holds at most kMaxPiece bytes, so a longer line
// comes in pieces and only its last piece carries the line feed. All other
// bytes, NUL included, pass unchanged.
class DosTextReader {
 public:
  static constexpr std::size_t kMaxPiece = 124;
  static constexpr std::size_t kDefaultChunk = 128 * 1024;

  explicit DosTextReader(InputFile& file, std::size_t chunk = kDefaultChunk);

  // Sets `piece` to the next piece, valid until the next call, and returns
  // true; returns false when the text has ended. After a failed or
  // interrupted read the text ends with what was read before it, and
  // status() tells.
  bool next(std::string_view& piece);

  const Status& status() const { return status_; }

 private:
  void fill();

  InputFile& file_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;  // not zeroed
  std::size_t begin_ = 0;  // unread text is buffer_[begin_, end_)
  std::size_t end_ = 0;
  bool ended_ = false;
  Status status_;
};

}  // namespace zep

#endif  // ZEP_LISTING_DOS_TEXT_READER_H_
