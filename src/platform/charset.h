#ifndef ZEP_PLATFORM_CHARSET_H_
#define ZEP_PLATFORM_CHARSET_H_

#include <memory>

#include "platform/input_file.h"

namespace zep {

// `file` read as UTF-8 and handed out in code page 437, the printer's
// graphics table: what 437 lacks becomes its nearest letters (é stays é,
// "–" becomes "-", "€" becomes "EUR") or '?'. Bytes that are not UTF-8 pass
// unchanged, so a DOS file already in 437 prints as it is.
std::unique_ptr<InputFile> utf8_to_pc437(std::unique_ptr<InputFile> file);

}  // namespace zep

#endif  // ZEP_PLATFORM_CHARSET_H_
