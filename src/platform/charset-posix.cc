#include <errno.h>
#include <iconv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/composed_input-posix.h"
#include "platform/os.h"
#include "util/utf8.h"

namespace zep::os {
namespace {

// Code page 437's byte for each character it has (0 where it has none), up
// to its last, U+25A0: read once from iconv's own table, so that a letter
// converts to what iconv makes of it, at a table's speed.
using Pc437Letters = std::array<unsigned char, 0x25A1>;

// Empty (all 0) when iconv cannot read its own table.
Pc437Letters make_pc437_letters() {
  Pc437Letters letters{};
  iconv_t decode = ::iconv_open("UTF-32LE", "IBM437");
  if (decode == reinterpret_cast<iconv_t>(-1))
    return letters;
  for (int b = 0x80; b <= 0xFF; ++b) {
    char byte = static_cast<char>(b);
    unsigned char wide[4] = {};
    char* in = &byte;
    char* out = reinterpret_cast<char*>(wide);
    std::size_t in_left = 1, out_left = sizeof wide;
    if (::iconv(decode, &in, &in_left, &out, &out_left) ==
            static_cast<std::size_t>(-1) ||
        out_left != 0)
      continue;
    const std::uint32_t c = wide[0] | wide[1] << 8 | wide[2] << 16 |
                            static_cast<std::uint32_t>(wide[3]) << 24;
    if (c >= 0x80 && c < letters.size() && letters[c] == 0)
      letters[c] = static_cast<unsigned char>(b);
  }
  ::iconv_close(decode);
  return letters;
}

// Made at the first use and kept for the run.
const Pc437Letters* pc437_letters() {
  static const Pc437Letters letters = make_pc437_letters();
  return &letters;
}

class Pc437Input : public InputFile {
 public:
  // `blocks`, when given, is `file`: its blocks are converted where they
  // lie.
  Pc437Input(std::unique_ptr<InputFile> file, const char* from,
             ComposedInput* blocks = nullptr)
      : file_(std::move(file)),
        blocks_(blocks),
        // Blocks converted where they lie leave it only a character cut
        // short, now and then.
        raw_(blocks == nullptr ? kBlock : kCutCharacterRoom),
        from_(from),
        iconv_(::iconv_open("IBM437//TRANSLIT", from)),
        open_error_(iconv_ == reinterpret_cast<iconv_t>(-1) ? errno : 0) {
    if (std::strcmp(from, "UTF-8") == 0)
      letters_ = pc437_letters();
  }
  ~Pc437Input() override {
    if (iconv_ != reinterpret_cast<iconv_t>(-1))
      ::iconv_close(iconv_);
  }
  Pc437Input(const Pc437Input&) = delete;
  Pc437Input& operator=(const Pc437Input&) = delete;

  // Converts into the reader's buffer itself; one too small for the
  // longest stand-in iconv gives a character is served from a buffer of
  // ours.
  Status read(char* buffer, std::size_t size, std::size_t* count) override {
    *count = 0;
    if (open_error_ != 0)
      return Status::from_errno(std::string(from_) + " to code page 437",
                                open_error_);
    if (size >= sizeof small_)
      return convert_into(buffer, size, count);
    if (small_begin_ == small_end_) {
      small_begin_ = 0;
      if (Status status = convert_into(small_, sizeof small_, &small_end_);
          !status.ok())
        return status;
    }
    *count = std::min(size, small_end_ - small_begin_);
    std::memcpy(buffer, small_ + small_begin_, *count);
    small_begin_ += *count;
    return {};
  }

 private:
  static constexpr std::size_t kBlock = 64 * 1024;
  static constexpr std::size_t kCutCharacterRoom = 64;

  // Converts what is read into buffer[0, size): something, unless the file
  // has ended. More is read only when nothing that was read is left but a
  // character its end cut.
  Status convert_into(char* buffer, std::size_t size, std::size_t* count) {
    for (;;) {
      if (kept_ > 0 || ended_) {
        *count = convert_kept(buffer, size);
        if (*count > 0 || ended_)
          return {};
      }
      if (blocks_ != nullptr) {
        std::string_view block;
        if (Status status = blocks_->next_block(&block); !status.ok())
          return status;
        if (block.empty()) {
          ended_ = true;
          continue;
        }
        if (kept_ > 0) {
          // After a character cut short, which a block never ends with
          // but at the end of the text: the block joins it.
          if (kept_ + block.size() > raw_.size())
            raw_.resize(kept_ + block.size());
          std::memcpy(raw_.data() + kept_, block.data(), block.size());
          kept_ += block.size();
          continue;
        }
        // Converted where it lies; what does not fit waits in raw_.
        std::size_t left = block.size();
        *count = convert(const_cast<char*>(block.data()), &left, buffer, size);
        if (left > raw_.size())
          raw_.resize(left);
        std::memcpy(raw_.data(), block.data() + block.size() - left, left);
        kept_ = left;
        if (*count > 0)
          return {};
        continue;
      }
      if (Status status = read_more(*file_, raw_, &kept_, &ended_);
          !status.ok())
        return status;
    }
  }

  // Converts what raw_ holds into out[0, room), as much as fits, and keeps
  // the rest for the next call; returns the bytes made.
  std::size_t convert_kept(char* out, std::size_t room) {
    std::size_t left = kept_;
    const std::size_t made = convert(raw_.data(), &left, out, room);
    std::memmove(raw_.data(), raw_.data() + kept_ - left, left);
    kept_ = left;
    return made;
  }

  // Converts text[0, *left) into out[0, room), as much as fits, leaving in
  // *left what is still to convert (at the end of the text); returns the
  // bytes made. A byte of UTF-8 gives at most three of 437 ("EUR" for the
  // three of "€"). ASCII is the same in every table, so its long runs are
  // copied; the letters 437 has come from the table, and iconv gets what
  // lies between them, short ASCII runs and all, in one call. An
  // unfinished character waits for the next read, unless the file has
  // ended.
  std::size_t convert(char* text, std::size_t* left, char* out,
                      std::size_t room) {
    char* in = text;
    std::size_t in_left = *left;
    char* to = out;
    std::size_t out_left = room;
    while (in_left > 0 && out_left > 0) {
      std::size_t ascii = ascii_run(in, in_left);
      if (ascii == in_left || ascii >= kLongAscii) {
        ascii = std::min(ascii, out_left);
        std::memcpy(to, in, ascii);
        in += ascii, to += ascii;
        in_left -= ascii, out_left -= ascii;
        continue;
      }
      // Up to the next stretch of kLongAscii bytes all ASCII, or the end,
      // looked for a stretch at a time.
      std::size_t run = ascii + 1;
      while (run + kLongAscii <= in_left && !long_ascii(in + run))
        run += kLongAscii;
      if (run + kLongAscii > in_left)
        run = in_left;
      std::size_t run_left = run;
      if (letters_ != nullptr) {
        take_letters(&in, &run_left, &to, &out_left);
        in_left -= run - run_left;
        if (run_left == 0)
          continue;
      }
      const std::size_t span = run_left;
      const std::size_t converted =
          ::iconv(iconv_, &in, &run_left, &to, &out_left);
      const bool at_end = run_left == in_left - (span - run_left);
      in_left -= span - run_left;
      if (converted != static_cast<std::size_t>(-1))
        continue;
      if ((errno == EINVAL && at_end && !ended_) || errno == E2BIG ||
          out_left == 0)
        break;  // a character cut by the end of the block: wait for more;
                // or, past all reckoning, no room: the rest comes next time
      // Not of the encoding (or cut off by the end of the file, or by the
      // ASCII after it): the byte as it is.
      *to++ = *in++;
      --in_left;
      --out_left;
    }
    *left = in_left;
    return static_cast<std::size_t>(to - out);
  }

  // The run's leading characters that code page 437 has as they are (and
  // ASCII), straight from the table; iconv takes the rest of the run from
  // the first that it has not, or that is not UTF-8 or cut.
  void take_letters(char** in, std::size_t* left, char** to,
                    std::size_t* room) const {
    unsigned char* from = reinterpret_cast<unsigned char*>(*in);
    unsigned char* const end = from + *left;
    char* out = *to;
    char* const out_end = out + *room;
    const Pc437Letters& letters = *letters_;
    while (from < end && out < out_end) {
#if defined(__SSE2__)
      // Sixteen bytes at a time: stored whatever they hold, kept whole when
      // they are ASCII, and made letters by their bits when they are ASCII
      // and two-byte characters; else kept up to the first that is not
      // ASCII, and the rest goes one at a time.
      if (end - from >= 32 && out_end - out >= 32) {
        const __m128i chunk =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chunk);
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(chunk));
        if (high == 0) {
          from += 16;
          out += 16;
          continue;
        }
        const Pairs pairs = take_pairs(chunk, high, letters, &from, &out);
        if (pairs == Pairs::taken)
          continue;
        if (pairs == Pairs::not_pairs) {
          const int ascii = __builtin_ctz(high);
          from += ascii;
          out += ascii;
        }
      }
#endif
      const unsigned char lead = *from;
      if (lead < 0x80) {
        *out++ = static_cast<char>(lead);
        ++from;
        continue;
      }
      std::size_t length;
      char32_t c;
      if (lead >= 0xC2 && lead < 0xE0 && end - from > 1 &&
          (from[1] & 0xC0) == 0x80) {
        // Two bytes: the letters of Latin text, without the general rule.
        length = 2;
        c = (lead & 0x1Fu) << 6 | (from[1] & 0x3Fu);
      } else {
        const std::string_view rest(reinterpret_cast<const char*>(from),
                                    static_cast<std::size_t>(end - from));
        length = utf8::character_length(rest);
        if (length == 0)
          break;
        c = utf8::decode(rest, length);
      }
      const unsigned char byte = c < letters.size() ? letters[c] : 0;
      if (byte == 0)
        break;
      *out++ = static_cast<char>(byte);
      from += length;
    }
    *left = static_cast<std::size_t>(end - from);
    *room = static_cast<std::size_t>(out_end - out);
    *in = reinterpret_cast<char*>(from);
    *to = out;
  }

#if defined(__SSE2__)
  // Makes letters of a chunk of sixteen bytes at *from, already stored at
  // *out, when every byte of it is ASCII or one of a two-byte character
  // whole in the chunk; the 32 bytes from each may be read and written.
  // Each pair gives its letter and the bytes after it are stored again a
  // byte further back, so that the pairs are found from the chunk's bits
  // rather than one byte after another.
  enum class Pairs {
    taken,      // the chunk, whole
    not_pairs,  // nothing: the chunk is not such a chunk
    stopped,    // up to the first character code page 437 has not, where
                // *from and *out now stand
  };
  static Pairs take_pairs(__m128i chunk, unsigned high,
                          const Pc437Letters& letters, unsigned char** from,
                          char** out) {
    // As signed bytes, 0x80-0xBF is below 0xC0 and 0xC2-0xDF between.
    const unsigned continuations = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmplt_epi8(chunk, _mm_set1_epi8(static_cast<char>(0xC0)))));
    const unsigned leads = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(
            _mm_cmpgt_epi8(chunk, _mm_set1_epi8(static_cast<char>(0xC1))),
            _mm_cmplt_epi8(chunk, _mm_set1_epi8(static_cast<char>(0xE0))))));
    if ((high & ~(leads | continuations)) != 0 || continuations != leads << 1)
      return Pairs::not_pairs;
    const unsigned char* src = *from;
    char* dst = *out;
    int taken = 0;
    for (unsigned pairs = leads; pairs != 0; pairs &= pairs - 1) {
      const int i = __builtin_ctz(pairs);
      const unsigned char letter =
          letters[(src[i] & 0x1Fu) << 6 | (src[i + 1] & 0x3Fu)];
      if (letter == 0) {
        *from += i;
        *out += i - taken;
        return Pairs::stopped;
      }
      dst[i - taken] = static_cast<char>(letter);
      ++taken;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 2 - taken),
                       _mm_loadu_si128(
                           reinterpret_cast<const __m128i*>(src + i + 2)));
    }
    *from += 16;
    *out += 16 - taken;
    return Pairs::taken;
  }
#endif

  // How many bytes below 0x80 `data` starts with: eight at a time.
  static std::size_t ascii_run(const char* data, std::size_t size) {
    std::size_t n = 0;
    while (n + 8 <= size && utf8::ascii_word(data + n))
      n += 8;
    while (n < size && static_cast<unsigned char>(data[n]) < 0x80)
      ++n;
    return n;
  }
  static constexpr std::size_t kLongAscii = 64;

  // Whether the kLongAscii bytes at `data` are all ASCII: one test of
  // them all, since in accented text they seldom are.
  static bool long_ascii(const char* data) {
#if defined(__SSE2__)
    __m128i any = _mm_setzero_si128();
    for (std::size_t i = 0; i < kLongAscii; i += 16)
      any = _mm_or_si128(
          any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)));
    return _mm_movemask_epi8(any) == 0;
#else
    return ascii_run(data, kLongAscii) == kLongAscii;
#endif
  }

  std::unique_ptr<InputFile> file_;
  ComposedInput* blocks_;  // file_, when it is one
  std::vector<char> raw_;
  std::size_t kept_ = 0;  // read and not yet converted, at raw_'s front
  bool ended_ = false;
  const char* from_;
  iconv_t iconv_;
  int open_error_;  // why iconv_open failed, or 0
  const Pc437Letters* letters_ = nullptr;  // for UTF-8 alone
  // Converted for a reader whose buffer is smaller than this.
  char small_[64];
  std::size_t small_begin_ = 0, small_end_ = 0;
};

}  // namespace

std::unique_ptr<InputFile> utf8_to_pc437(std::unique_ptr<InputFile> file) {
  auto composed = std::make_unique<ComposedInput>(std::move(file));
  ComposedInput* blocks = composed.get();
  return std::make_unique<Pc437Input>(std::move(composed), "UTF-8", blocks);
}

// Windows-1252, which ISO 8859-1 text reads as (its C1 controls aside).
std::unique_ptr<InputFile> latin1_to_pc437(std::unique_ptr<InputFile> file) {
  return std::make_unique<Pc437Input>(std::move(file), "WINDOWS-1252");
}

}  // namespace zep::os
