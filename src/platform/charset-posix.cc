#include <errno.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/os.h"

namespace zep::os {
namespace {

class Pc437Input : public InputFile {
 public:
  Pc437Input(std::unique_ptr<InputFile> file, const char* from)
      : file_(std::move(file)),
        from_(from),
        iconv_(::iconv_open("IBM437//TRANSLIT", from)),
        raw_(kBlock),
        out_(3 * kBlock + 16) {}
  ~Pc437Input() override {
    if (iconv_ != reinterpret_cast<iconv_t>(-1))
      ::iconv_close(iconv_);
  }
  Pc437Input(const Pc437Input&) = delete;
  Pc437Input& operator=(const Pc437Input&) = delete;

  Status read(char* buffer, std::size_t size, std::size_t* count) override {
    *count = 0;
    if (iconv_ == reinterpret_cast<iconv_t>(-1))
      return Status::from_errno(std::string(from_) + " to code page 437",
                                errno);
    while (out_begin_ == out_end_) {
      if (ended_ && kept_ == 0)
        return {};
      if (!ended_) {
        std::size_t got = 0;
        Status status =
            file_->read(raw_.data() + kept_, raw_.size() - kept_, &got);
        if (!status.ok())
          return status;
        ended_ = got == 0;
        kept_ += got;
      }
      convert();
    }
    *count = std::min(size, out_end_ - out_begin_);
    std::memcpy(buffer, out_.data() + out_begin_, *count);
    out_begin_ += *count;
    return {};
  }

 private:
  static constexpr std::size_t kBlock = 64 * 1024;

  // Converts what raw_ holds into out_, which has room for all of it: a
  // byte of UTF-8 gives at most three of 437 ("EUR" for the three of "€").
  // An unfinished character is kept for the next read, unless the file has
  // ended.
  void convert() {
    char* in = raw_.data();
    std::size_t in_left = kept_;
    char* to = out_.data();
    std::size_t out_left = out_.size();
    while (in_left > 0) {
      if (::iconv(iconv_, &in, &in_left, &to, &out_left) !=
          static_cast<std::size_t>(-1))
        continue;
      if ((errno == EINVAL && !ended_) || errno == E2BIG || out_left == 0)
        break;  // a character cut by the end of the block: wait for more;
                // or, past all reckoning, no room: the rest comes next time
      // Not of the encoding (or cut off by the end of the file): the byte
      // as it is.
      *to++ = *in++;
      --in_left;
      --out_left;
    }
    std::memmove(raw_.data(), in, in_left);
    kept_ = in_left;
    out_begin_ = 0;
    out_end_ = static_cast<std::size_t>(to - out_.data());
  }

  std::unique_ptr<InputFile> file_;
  const char* from_;
  iconv_t iconv_;
  std::vector<char> raw_;
  std::size_t kept_ = 0;  // unconverted bytes at the front of raw_
  std::vector<char> out_;
  std::size_t out_begin_ = 0, out_end_ = 0;  // converted, not yet handed out
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<InputFile> utf8_to_pc437(std::unique_ptr<InputFile> file) {
  return std::make_unique<Pc437Input>(std::move(file), "UTF-8");
}

// Windows-1252, which ISO 8859-1 text reads as (its C1 controls aside).
std::unique_ptr<InputFile> latin1_to_pc437(std::unique_ptr<InputFile> file) {
  return std::make_unique<Pc437Input>(std::move(file), "WINDOWS-1252");
}

}  // namespace zep::os
