#ifndef ZEP_LISTING_SPECIAL_BYTES_H_
#define ZEP_LISTING_SPECIAL_BYTES_H_

// DOS text gives three bytes a meaning: CR (dropped), LF (ends a piece) and
// Ctrl-Z (ends the text). Everything between them is copied as it is, so
// copying those plain runs fast is most of the work of a listing. These are
// inline: they are the inner loop of every listing.

#include <algorithm>
#include <cstddef>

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

// copy_plain_scalar, 16 bytes at a time: it may read bytes up to `end` (at
// or after `stop`) and writes up to kCopySlack bytes past the ones it
// copies. Each turn stores 16 bytes whatever they hold and then looks for
// the first special byte among them: finding and copying in one pass.
inline const char* copy_plain_vector(const char* p, const char* stop,
                                     const char* end, char* out) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i eot = _mm_set1_epi8('\x1a');
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr),
                                  _mm_cmpeq_epi8(bytes, lf)),
                     _mm_cmpeq_epi8(bytes, eot));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    const std::ptrdiff_t left = stop - p;
    if (mask != 0)
      return p + std::min<std::ptrdiff_t>(__builtin_ctz(mask), left);
    if (left <= 16)
      return stop;
    p += 16;
    out += 16;
  }
  return copy_plain_scalar(p, stop, out);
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

// find_control_scalar, 16 bytes at a time, reading nothing at or past
// `stop`: a byte is a control code when the smaller of it and 0x1F is
// itself, or when it is DEL.
inline const char* find_control_vector(const char* p, const char* stop) {
  const __m128i below_space = _mm_set1_epi8(0x1F);
  const __m128i del = _mm_set1_epi8(0x7F);
  while (stop - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i controls = _mm_or_si128(
        _mm_cmpeq_epi8(_mm_min_epu8(bytes, below_space), bytes),
        _mm_cmpeq_epi8(bytes, del));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(controls));
    if (mask != 0)
      return p + __builtin_ctz(mask);
    p += 16;
  }
  return find_control_scalar(p, stop);
}

// copy_text_scalar, 16 bytes at a time, finding and copying in one pass as
// copy_plain_vector does: it may read bytes up to `end` (at or after
// `stop`) and writes up to kCopySlack bytes past the ones it copies.
inline const char* copy_text_vector(const char* p, const char* stop,
                                    const char* end, char* out) {
  const __m128i below_space = _mm_set1_epi8(0x1F);
  const __m128i del = _mm_set1_epi8(0x7F);
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    const __m128i controls = _mm_or_si128(
        _mm_cmpeq_epi8(_mm_min_epu8(bytes, below_space), bytes),
        _mm_cmpeq_epi8(bytes, del));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(controls));
    const std::ptrdiff_t left = stop - p;
    if (mask != 0)
      return p + std::min<std::ptrdiff_t>(__builtin_ctz(mask), left);
    if (left <= 16)
      return stop;
    p += 16;
    out += 16;
  }
  return copy_text_scalar(p, stop, out);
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
