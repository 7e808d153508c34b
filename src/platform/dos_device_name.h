#ifndef ZEP_PLATFORM_DOS_DEVICE_NAME_H_
#define ZEP_PLATFORM_DOS_DEVICE_NAME_H_

#include <string_view>

namespace zep {

// Whether `name` is one of the DOS device names (CON, PRN, AUX, NUL,
// LPT1-9, COM1-9), in any case, with a colon or an extension or neither:
// on Windows it opens the device wherever it stands, never a file.
bool is_dos_device_name(std::string_view name);

}  // namespace zep

#endif  // ZEP_PLATFORM_DOS_DEVICE_NAME_H_
