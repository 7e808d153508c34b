#ifndef ZEP_LISTING_UTF8_DECISION_H_
#define ZEP_LISTING_UTF8_DECISION_H_

#include <cstdint>
#include <functional>
#include <memory>

#include "listing/job.h"
#include "platform/input_file.h"

namespace zep {

// Whether a document is UTF-8 from `offset` to its end.
using RestIsUtf8 = std::function<bool(std::uint64_t offset)>;

// Reads a document that is to be decoded only when it is UTF-8 throughout,
// deciding where it has to: at its first byte that is not ASCII. ASCII is
// the same both ways, so the text before that byte is handed out as it
// is, and no text of ASCII alone is read twice; from there `rest_is_utf8`
// decides whether `decoder` or nothing reads the rest. The ASCII character
// before that byte goes with the rest, since a decoder may join it with
// what follows (an e and a combining acute make é).
std::unique_ptr<InputFile> decide_utf8_at_first_need(
    std::unique_ptr<InputFile> raw, MakeDecoder decoder,
    RestIsUtf8 rest_is_utf8);

}  // namespace zep

#endif  // ZEP_LISTING_UTF8_DECISION_H_
