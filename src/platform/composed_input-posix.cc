#include "platform/composed_input-posix.h"

#include <unictype.h>
#include <uninorm.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "util/utf8.h"

namespace zep::os {
namespace {

// Whether any of eight bytes is 0xCC or above: a byte is when its top bit
// is set and its low seven bits reach 0x4C, which adding 0x34 carries into
// bit 7 (0x7F + 0x34 stays within the byte).
bool has_byte_from_cc(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  const std::uint64_t low = (word & 0x7F7F7F7F7F7F7F7Fu) + 0x3434343434343434u;
  return (low & word & 0x8080808080808080u) != 0;
}

// The first byte from 0xCC in [p, end), or end: 64 bytes at a time, then
// eight.
const char* first_byte_from_cc(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi8(static_cast<char>(0xCB));
  while (end - p >= 64) {
    // A byte from 0xCC is the larger of it and 0xCB, and not 0xCB.
    __m128i any = _mm_setzero_si128();
    for (int i = 0; i < 64; i += 16) {
      const __m128i bytes =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      any = _mm_or_si128(any, _mm_subs_epu8(bytes, below));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF)
      break;
    p += 64;
  }
#endif
  while (end - p >= 8 && !has_byte_from_cc(p))
    p += 8;
  while (p < end && static_cast<unsigned char>(*p) < 0xCC)
    ++p;
  return p;
}

}  // namespace

Status read_more(InputFile& file, std::vector<char>& raw, std::size_t* kept,
                 bool* ended) {
  std::size_t got = 0;
  Status status = file.read(raw.data() + *kept, raw.size() - *kept, &got);
  if (!status.ok())
    return status;
  *ended = got == 0;
  *kept += got;
  return {};
}

ComposedInput::ComposedInput(std::unique_ptr<InputFile> file)
    : file_(std::move(file)), raw_(kBlock) {}

Status ComposedInput::read(char* buffer, std::size_t size, std::size_t* count) {
  *count = 0;
  if (Status status = fill(); !status.ok())
    return status;
  *count = std::min(size, static_cast<std::size_t>(out_end_ - out_begin_));
  std::memcpy(buffer, out_begin_, *count);
  out_begin_ += *count;
  return {};
}

Status ComposedInput::next_block(std::string_view* block) {
  Status status = fill();
  *block = std::string_view(out_begin_,
                            static_cast<std::size_t>(out_end_ - out_begin_));
  out_begin_ = out_end_;
  return status;
}

// Something to hand out, unless the text has ended.
Status ComposedInput::fill() {
  while (out_begin_ == out_end_) {
    drop_handed_out();
    if (ended_ && kept_ == 0)
      return {};
    if (!ended_) {
      if (Status status = read_more(*file_, raw_, &kept_, &ended_);
          !status.ok())
        return status;
    }
    compose(ended_ ? kept_ : last_starter());
  }
  return {};
}

// Where the last character that composes with nothing before it starts;
// a block without one in its last bytes is taken whole, but for a
// character cut at its end.
std::size_t ComposedInput::last_starter() const {
  std::string_view held(raw_.data(), kept_);
  for (std::size_t at = kept_; at > 0 && kept_ - at < kLongestWait;) {
    --at;
    if (utf8::is_continuation(held[at]))
      continue;
    std::size_t length = utf8::character_length(held.substr(at));
    if (length == 0 && utf8::is_cut_character(held.substr(at)))
      continue;  // the next block finishes it
    if (length == 0)
      return at + 1;  // not UTF-8: nothing composes across it
    if (uc_combining_class(utf8::decode(held.substr(at), length)) == 0)
      return at;
  }
  if (kept_ <= kLongestWait)
    return 0;
  // No starter near the end: all of it but a character that the next
  // block finishes.
  for (std::size_t back = 1; back <= 3 && back <= kept_; ++back) {
    const std::size_t at = kept_ - back;
    if (!utf8::is_continuation(held[at]))
      return utf8::is_cut_character(held.substr(at)) ? at : kept_;
  }
  return kept_;
}

// The bytes of raw_ handed out where they lie, once they all are, make
// room at its front for the next read.
void ComposedInput::drop_handed_out() {
  if (in_place_ == 0)
    return;
  std::memmove(raw_.data(), raw_.data() + in_place_, kept_ - in_place_);
  kept_ -= in_place_;
  in_place_ = 0;
}

// Hands out raw_[0, end) composed, each run of UTF-8 on its own and
// every other byte as it is; the rest waits. Below 0xCC no byte starts a
// character that composes or is changed by composing (U+0300 on), so the
// text between such bytes is copied as it is, up to its last ASCII byte;
// a block of nothing else is handed out where it lies.
void ComposedInput::compose(std::size_t end) {
  out_.clear();
  std::string_view held(raw_.data(), end);
  std::size_t at = 0;
  while (at < end) {
    const std::size_t high = static_cast<std::size_t>(
        first_byte_from_cc(held.data() + at, held.data() + end) - held.data());
    if (at == 0 && high == end) {
      out_begin_ = raw_.data();
      out_end_ = out_begin_ + end;
      in_place_ = end;
      return;
    }
    // The character before a mark composes with it.
    std::size_t plain = high;
    if (high < end && plain > at) {
      --plain;
      while (plain > at && utf8::is_continuation(held[plain]))
        --plain;
    }
    out_.insert(out_.end(), held.begin() + at, held.begin() + plain);
    if (plain == end)
      break;
    // From there to the next ASCII byte, character by character.
    std::size_t stop = high;
    while (stop < end && static_cast<unsigned char>(held[stop]) >= 0x80)
      ++stop;
    compose_runs(held.substr(plain, stop - plain));
    at = stop;
  }
  std::memmove(raw_.data(), raw_.data() + end, kept_ - end);
  kept_ -= end;
  out_begin_ = out_.data();
  out_end_ = out_begin_ + out_.size();
}

void ComposedInput::compose_runs(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t run = at;
    while (run < text.size()) {
      std::size_t length = utf8::character_length(text.substr(run));
      if (length == 0)
        break;
      run += length;
    }
    append_composed(text.substr(at, run - at));
    if (run < text.size())
      out_.push_back(text[run++]);
    at = run;
  }
}

void ComposedInput::append_composed(std::string_view text) {
  // Below U+0300 every character is composed already and none combines:
  // such text, ASCII above all, is copied as it is.
  if (std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0xCC;
      })) {
    out_.insert(out_.end(), text.begin(), text.end());
    return;
  }
  std::size_t length = 0;
  uint8_t* composed =
      u8_normalize(UNINORM_NFC, reinterpret_cast<const uint8_t*>(text.data()),
                   text.size(), nullptr, &length);
  if (composed == nullptr) {  // no memory for it: the text as it came
    out_.insert(out_.end(), text.begin(), text.end());
    return;
  }
  out_.insert(out_.end(), composed, composed + length);
  std::free(composed);
}

}  // namespace zep::os
