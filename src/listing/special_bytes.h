#ifndef ZEP_LISTING_SPECIAL_BYTES_H_
#define ZEP_LISTING_SPECIAL_BYTES_H_

// DOS text gives three bytes a meaning: CR (dropped), LF (ends a piece) and
// Ctrl-Z (ends the text). Everything between them is copied as it is, so
// copying those plain runs fast is most of the work of a listing. These are
// inline: they are the inner loop of every listing.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zep {

// Which way to copy: one byte at a time, or 16 at a time with the
// processor's vector instructions where the build has them (SSE2 on
// x86-64, which every such processor has). Both give the same bytes; tests
// and the fuzzer run both.
enum class ScanPath { scalar, vector };

// How many bytes the vector copy may write past the ones it copies.
inline constexpr std::size_t kCopySlack = 16;

inline bool special_byte(char c) {
  return c == '\r' || c == '\n' || c == '\x1a';
}

// Copies the bytes from `p` up to the first CR, LF or Ctrl-Z, or up to
// `stop`, to `out`, and returns where it stopped.
inline const char* copy_plain_scalar(const char* p, const char* stop,
                                     char* out) {
  while (p < stop && !special_byte(*p))
    *out++ = *p++;
  return p;
}

#if defined(__SSE2__)

// The bytes among 16 that stop a copy, a bit each.
using StopMask = unsigned (*)(__m128i bytes);

// Copies from `p` up to the first byte `stops` marks (`stops_at` says the
// same of one byte, for the last few), or up to `stop`, and returns where
// it stopped: it may read bytes up to `end` (at or after `stop`) and
// writes up to kCopySlack bytes past the ones it copies. Each turn stores
// 16 bytes whatever they hold and then looks for the first that stops it:
// finding and copying in one pass.
template <StopMask stops, bool (*stops_at)(char)>
inline const char* copy_until(const char* p, const char* stop,
                              const char* end, char* out) {
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    const unsigned mask = stops(bytes);
    const std::ptrdiff_t left = stop - p;
    if (mask != 0)
      return p + std::min<std::ptrdiff_t>(__builtin_ctz(mask), left);
    if (left <= 16)
      return stop;
    p += 16;
    out += 16;
  }
  while (p < stop && !stops_at(*p))
    *out++ = *p++;
  return p;
}

// CR, LF and Ctrl-Z.
inline unsigned special_bytes(__m128i bytes) {
  const __m128i hits = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\x1a')));
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

// copy_plain_scalar, 16 bytes at a time (copy_until).
inline const char* copy_plain_vector(const char* p, const char* stop,
                                     const char* end, char* out) {
  return copy_until<special_bytes, special_byte>(p, stop, end, out);
}

#endif

// Text fitted to the paper stops at every control code, since each may
// move the head; everything else takes one column. The first control code
// (below 0x20, or DEL) from `p` before `stop`, or `stop`.
inline bool control_byte(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

inline const char* find_control_scalar(const char* p, const char* stop) {
  while (p < stop && !control_byte(*p))
    ++p;
  return p;
}

// Copies the bytes from `p` up to the first control code, or up to `stop`,
// to `out`, and returns where it stopped.
inline const char* copy_text_scalar(const char* p, const char* stop,
                                    char* out) {
  while (p < stop && !control_byte(*p))
    *out++ = *p++;
  return p;
}

#if defined(__SSE2__)

// A byte is a control code when the smaller of it and 0x1F is itself, or
// when it is DEL.
inline unsigned control_bytes(__m128i bytes) {
  const __m128i controls = _mm_or_si128(
      _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes),
      _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)));
  return static_cast<unsigned>(_mm_movemask_epi8(controls));
}

// find_control_scalar, 16 bytes at a time, reading nothing at or past
// `stop`.
inline const char* find_control_vector(const char* p, const char* stop) {
  while (stop - p >= 16) {
    const unsigned mask = control_bytes(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    if (mask != 0)
      return p + __builtin_ctz(mask);
    p += 16;
  }
  return find_control_scalar(p, stop);
}

// copy_text_scalar, 16 bytes at a time (copy_until).
inline const char* copy_text_vector(const char* p, const char* stop,
                                    const char* end, char* out) {
  return copy_until<control_bytes, control_byte>(p, stop, end, out);
}

// Copies the 64 bytes from `p` to `out` whatever they hold, and returns
// which of them are control codes, a bit each: a run of up to 64 bytes
// copied and its end found in one straight pass, with no loop whose end
// the processor has to guess.
inline std::uint64_t copy_64_controls(const char* p, char* out) {
  std::uint64_t controls = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), bytes);
    controls |= std::uint64_t{control_bytes(bytes)} << (16 * i);
  }
  return controls;
}

#else

inline const char* copy_plain_vector(const char* p, const char* stop,
                                     const char*, char* out) {
  return copy_plain_scalar(p, stop, out);
}

inline const char* find_control_vector(const char* p, const char* stop) {
  return find_control_scalar(p, stop);
}

inline const char* copy_text_vector(const char* p, const char* stop,
                                    const char*, char* out) {
  return copy_text_scalar(p, stop, out);
}

#endif

}  // namespace zep

#endif  // ZEP_LISTING_SPECIAL_BYTES_H_
