/*
 * Cuts the name at its first dot or colon, upper-cases what is left and compares that with the
 * device names.
 */
#include "platform/dos_device_name.h"

#include <cctype>
#include <string>

namespace zep {

bool is_dos_device_name(std::string_view name) {
  std::string base(name.substr(0, name.find_first_of(".:")));
  if (name.size() > base.size() && name[base.size()] == ':' &&
      name.size() > base.size() + 1)
    return false;  // C:FILE is a drive's file, not LPT1: or COM1:
  for (char& c : base)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
    return true;
  // com3.txt is cut to COM3 and passes; COM0 and LPT10 do not.
  return base.size() == 4 &&
         (base.starts_with("LPT") || base.starts_with("COM")) &&
         base[3] >= '1' && base[3] <= '9';
}

}  // namespace zep
