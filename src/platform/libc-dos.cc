// The C library functions the program and the compiler call, for DOS,
// where no C library is linked: the byte routines, the few text ones, and
// 64-bit division for the 32-bit processor.

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

extern "C" {

// String instructions: a loop the compiler might turn back into a call.
void* memcpy(void* to, const void* from, std::size_t size) {
  // The string instruction moves the registers that hold `to` and `from` and counts `size` down to
  // 0, so the value to return is set aside first.
  void* result = to;
  asm volatile("cld; rep movsb"
               : "+D"(to), "+S"(from), "+c"(size)
               :
               : "memory");
  return result;
}

// Copying forward is right while `to` is not inside the bytes still to be read; otherwise it goes
// from the last byte down. With `from` at 100, `to` at 102 and 4 bytes, 103 goes to 105 first,
// before anything overwrites it. A size of 0 takes the memcpy way, so `size - 1` below cannot
// wrap.
void* memmove(void* to, const void* from, std::size_t size) {
  if (to <= from ||
      static_cast<const char*>(from) + size <= static_cast<char*>(to))
    return memcpy(to, from, size);
  void* result = to;
  char* last_to = static_cast<char*>(to) + size - 1;
  const char* last_from = static_cast<const char*>(from) + size - 1;
  // The direction flag must be clear again afterwards: compiled code counts on that.
  asm volatile("std; rep movsb; cld"
               : "+D"(last_to), "+S"(last_from), "+c"(size)
               :
               : "memory");
  return result;
}

void* memset(void* to, int byte, std::size_t size) {
  void* result = to;
  // stosb stores AL, the low byte of `byte`; it also moves `to`, hence `result`.
  asm volatile("cld; rep stosb"
               : "+D"(to), "+c"(size)
               : "a"(byte)
               : "memory");
  return result;
}

// Bytes compare as unsigned, so 0x80 comes after 0x7F.
int memcmp(const void* a, const void* b, std::size_t size) {
  const unsigned char* x = static_cast<const unsigned char*>(a);
  const unsigned char* y = static_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i < size; ++i)
    if (x[i] != y[i])
      return x[i] < y[i] ? -1 : 1;
  return 0;
}

// `byte` is cut to its low eight bits, so -1 finds 0xFF.
void* memchr(const void* bytes, int byte, std::size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < size; ++i)
    if (p[i] == static_cast<unsigned char>(byte))
      return const_cast<unsigned char*>(p + i);
  return nullptr;
}

// What the compiler calls for a comparison of equality alone.
int bcmp(const void* a, const void* b, std::size_t size) {
  return memcmp(a, b, size);
}

std::size_t strlen(const char* text) {
  std::size_t size = 0;
  while (text[size] != '\0')
    ++size;
  return size;
}

int strncmp(const char* a, const char* b, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    unsigned char x = a[i], y = b[i];
    if (x != y)
      return x < y ? -1 : 1;
    // Both texts end here, so they are equal and nothing past the NUL is read.
    if (x == '\0')
      break;
  }
  return 0;
}

// ASCII letters only; any other value comes back unchanged.
int toupper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// The texts the GNU C library gives, so that messages read as on Linux.
char* strerror(int error_number) {
  // The texts are literals: the casts only suit the C signature, and a caller must not write to
  // them.
  switch (error_number) {
    case ENOENT:
      return const_cast<char*>("No such file or directory");
    case EIO:
      return const_cast<char*>("Input/output error");
    case EBADF:
      return const_cast<char*>("Bad file descriptor");
    case ENOMEM:
      return const_cast<char*>("Cannot allocate memory");
    case EACCES:
      return const_cast<char*>("Permission denied");
    case EEXIST:
      return const_cast<char*>("File exists");
    case ENODEV:
      return const_cast<char*>("No such device");
    case EISDIR:
      return const_cast<char*>("Is a directory");
    case EINVAL:
      return const_cast<char*>("Invalid argument");
    case EMFILE:
      return const_cast<char*>("Too many open files");
    case ENOSPC:
      return const_cast<char*>("No space left on device");
    case ESPIPE:
      return const_cast<char*>("Illegal seek");
    case EROFS:
      return const_cast<char*>("Read-only file system");
    default:
      return const_cast<char*>("Unknown error");
  }
}

// %d, %u, %x, %s and %c, with '0' and a width, and l or ll.
int vsnprintf(char* out, std::size_t size, const char* format,
              va_list arguments) {
  // Counts every character the format yields, stored or not, so the result tells a caller how much
  // room the whole text needs.
  std::size_t length = 0;
  auto put = [&](char c) {
    // Leaves the last byte for the NUL; with a size of 0 nothing is stored.
    if (length + 1 < size)
      out[length] = c;
    ++length;
  };
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      put(*p);
      continue;
    }
    ++p;
    char pad = ' ';
    if (*p == '0') {
      pad = '0';
      ++p;
    }
    int width = 0;
    while (*p >= '0' && *p <= '9')
      width = width * 10 + (*p++ - '0');
    int longs = 0;
    while (*p == 'l') {
      ++longs;
      ++p;
    }
    // Filled from the lowest digit up and written out backwards below; the largest 64-bit value
    // takes 20 decimal digits.
    char digits[24];
    int count = 0;
    bool negative = false;
    const char* text = nullptr;
    switch (*p) {
      case 'd':
      case 'u':
      case 'x': {
        std::uint64_t value;
        if (*p == 'd') {
          std::int64_t v = longs == 2 ? va_arg(arguments, long long)
                           : longs == 1 ? va_arg(arguments, long)
                                        : va_arg(arguments, int);
          negative = v < 0;
          // Negated as unsigned, because the most negative value has no positive counterpart in 64
          // signed bits.
          value = negative ? 0 - static_cast<std::uint64_t>(v) : v;
        } else {
          value = longs == 2 ? va_arg(arguments, unsigned long long)
                  : longs == 1 ? va_arg(arguments, unsigned long)
                               : va_arg(arguments, unsigned);
        }
        unsigned base = *p == 'x' ? 16 : 10;
        // The test comes last so that 0 still gives one digit.
        do {
          digits[count++] = "0123456789abcdef"[value % base];
          value /= base;
        } while (value != 0);
        break;
      }
      case 's':
        text = va_arg(arguments, const char*);
        break;
      case 'c':
        digits[count++] = static_cast<char>(va_arg(arguments, int));
        break;
      default:
        put(*p);
        continue;
    }
    int shown = text != nullptr ? static_cast<int>(strlen(text))
                                : count + (negative ? 1 : 0);
    // The sign goes before zeros but after spaces: -42 is "-0042" with %05d and "  -42" with %5d.
    if (negative && pad == '0')
      put('-');
    for (int i = shown; i < width; ++i)
      put(pad);
    if (negative && pad != '0')
      put('-');
    if (text != nullptr)
      for (const char* t = text; *t != '\0'; ++t)
        put(*t);
    while (count > 0)
      put(digits[--count]);
  }
  // A text cut short is still terminated: "12345" into 4 bytes leaves "123" and returns 5.
  if (size > 0)
    out[length < size ? length : size - 1] = '\0';
  return static_cast<int>(length);
}

int snprintf(char* out, std::size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int length = vsnprintf(out, size, format, arguments);
  va_end(arguments);
  return length;
}

// Shift and subtract: 64-bit division on a processor that divides 64 bits
// by 32 at most.
std::uint64_t __udivmoddi4(std::uint64_t n, std::uint64_t d,
                           std::uint64_t* remainder) {
  std::uint64_t q = 0, r = 0;
  // When both numbers fit in 32 bits, the processor's own division does it in one step.
  if (d >> 32 == 0 && n >> 32 == 0) {
    q = static_cast<std::uint32_t>(n) / static_cast<std::uint32_t>(d);
    r = static_cast<std::uint32_t>(n) % static_cast<std::uint32_t>(d);
  } else {
    // Takes the bits of `n` from the top; `r` is the remainder of those taken so far and stays
    // below `d`. The same steps on 13 (1101) by 5 give r = 1, 3, 6 less 5 = 1, then 3: quotient 2,
    // remainder 3. The shift loses no bit, since `r` never exceeds the part of `n` already taken.
    for (int bit = 63; bit >= 0; --bit) {
      r = (r << 1) | ((n >> bit) & 1);
      if (r >= d) {
        r -= d;
        q |= std::uint64_t{1} << bit;
      }
    }
  }
  if (remainder != nullptr)
    *remainder = r;
  return q;
}

std::uint64_t __udivdi3(std::uint64_t n, std::uint64_t d) {
  return __udivmoddi4(n, d, nullptr);
}

std::uint64_t __umoddi3(std::uint64_t n, std::uint64_t d) {
  std::uint64_t r;
  __udivmoddi4(n, d, &r);
  return r;
}

// Divides the magnitudes and then sets the sign, which rounds toward zero as C++ asks: -7 / 2 is
// -3.
std::int64_t __divdi3(std::int64_t n, std::int64_t d) {
  bool negative = (n < 0) != (d < 0);
  std::uint64_t q = __udivmoddi4(n < 0 ? 0 - static_cast<std::uint64_t>(n) : n,
                                 d < 0 ? 0 - static_cast<std::uint64_t>(d) : d,
                                 nullptr);
  return negative ? -static_cast<std::int64_t>(q) : static_cast<std::int64_t>(q);
}

// The remainder takes the sign of `n` alone, to agree with __divdi3: -7 % 2 is -1 and 7 % -2 is 1.
std::int64_t __moddi3(std::int64_t n, std::int64_t d) {
  std::uint64_t r;
  __udivmoddi4(n < 0 ? 0 - static_cast<std::uint64_t>(n) : n,
               d < 0 ? 0 - static_cast<std::uint64_t>(d) : d, &r);
  return n < 0 ? -static_cast<std::int64_t>(r) : static_cast<std::int64_t>(r);
}

}  // extern "C"
