// Makes arbitrary bytes code page 437, as the CUPS filter reads a job, and
// holds the result against plain iconv over the whole text, the way the
// conversion went before ASCII runs were copied: the same bytes, whatever
// the reads; and the same bytes in any pieces for UTF-8 with marks to
// compose.
//
// Input: byte 0 the read size (1 to 256), byte 1 bit 0 Latin-1 instead of
// UTF-8, the rest the text.

#include <errno.h>
#include <iconv.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fakes.h"
#include "platform/os.h"
#include "property.h"

namespace {

using namespace zep;

using zep::fuzzing::check;

std::string decoded(std::string_view text, std::size_t chunk, bool latin1) {
  auto file = std::make_unique<testing::MemoryInputFile>(std::string(text),
                                                         chunk);
  std::unique_ptr<InputFile> input = latin1 ? os::latin1_to_pc437(std::move(file))
                                            : os::utf8_to_pc437(std::move(file));
  std::string out;
  char block[333];
  for (std::size_t count = 1; count > 0;) {
    check(input->read(block, sizeof block, &count).ok(), "read");
    out.append(block, count);
  }
  return out;
}

// iconv over the whole text at once, a byte that is not of the encoding
// passed as it is. A byte may give four (Latin-1's ¾ is " 3/4").
std::string reference(std::string_view text, bool latin1) {
  iconv_t cd = ::iconv_open("IBM437//TRANSLIT", latin1 ? "WINDOWS-1252" : "UTF-8");
  check(cd != reinterpret_cast<iconv_t>(-1), "iconv_open");
  std::string in(text), out(8 * text.size() + 16, '\0');
  char* from = in.data();
  std::size_t from_left = in.size();
  char* to = out.data();
  std::size_t to_left = out.size();
  while (from_left > 0) {
    if (::iconv(cd, &from, &from_left, &to, &to_left) !=
        static_cast<std::size_t>(-1))
      continue;
    *to++ = *from++;
    --from_left;
    --to_left;
  }
  ::iconv_close(cd);
  out.resize(static_cast<std::size_t>(to - out.data()));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2)
    return 0;
  const std::size_t chunk = 1 + data[0];
  const bool latin1 = data[1] & 1;
  const std::string_view text(reinterpret_cast<const char*>(data) + 2,
                              size - 2);
  const std::string whole = decoded(text, text.size() + 1, latin1);
  check(decoded(text, chunk, latin1) == whole,
        "the same bytes whatever the reads");
  // Below 0xCC nothing composes: UTF-8 must then come out as iconv makes it.
  bool composes = false;
  for (char c : text)
    composes |= static_cast<unsigned char>(c) >= 0xCC;
  if (latin1 || !composes)
    check(whole == reference(text, latin1), "as iconv over the whole text");
  return 0;
}
