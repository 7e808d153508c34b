#ifndef ZEP_PLATFORM_COMPOSED_INPUT_POSIX_H_
#define ZEP_PLATFORM_COMPOSED_INPUT_POSIX_H_

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/input_file.h"
#include "util/status.h"

namespace zep::os {

// Reads what `file` has next into raw[*kept, raw.size()), after the bytes
// kept at its front; *ended once it has no more.
Status read_more(InputFile& file, std::vector<char>& raw, std::size_t* kept,
                 bool* ended);

// UTF-8 handed out composed (NFC), as code page 437 has its letters: an e
// followed by a combining acute becomes é. Bytes that are not UTF-8 pass
// as they are. A block is composed up to its last starter, which waits
// for the marks that may follow it in the next. A block with nothing to
// compose, most text, is handed out from where it was read.
class ComposedInput : public InputFile {
 public:
  explicit ComposedInput(std::unique_ptr<InputFile> file);
  Status read(char* buffer, std::size_t size, std::size_t* count) override;
  // What read() would hand out next, all of it, where it lies: whole
  // characters (but at the end of the text), valid until the next call.
  // Empty at the end.
  Status next_block(std::string_view* block);

 private:
  Status fill();
  std::size_t last_starter() const;
  void drop_handed_out();
  void compose(std::size_t end);
  void compose_runs(std::string_view text);
  void append_composed(std::string_view text);

  static constexpr std::size_t kBlock = 64 * 1024;
  static constexpr std::size_t kLongestWait = 64;  // bytes held back

  std::unique_ptr<InputFile> file_;
  std::vector<char> raw_;
  std::size_t kept_ = 0;      // bytes read and not yet handed out, at the front
  std::size_t in_place_ = 0;  // of them, those being handed out from raw_
  std::vector<char> out_;     // composed
  const char* out_begin_ = nullptr;  // handed out next, from raw_ or out_
  const char* out_end_ = nullptr;
  bool ended_ = false;
};

}  // namespace zep::os

#endif  // ZEP_PLATFORM_COMPOSED_INPUT_POSIX_H_
