/*
 * Copies strerror's text into a string the caller owns.
 */
#include "platform/error.h"

#include <cstring>

namespace zep {

std::string errno_text(int error_number) {
  return std::strerror(error_number);
}

}  // namespace zep
