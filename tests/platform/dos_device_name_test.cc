/*
 * Checks the device-name test: case is ignored and a colon or extension may follow, so LPT2: and
 * nul.c match, while LPT0, LPT10 and C:AUX do not.
 */
#include "platform/dos_device_name.h"

#include <gtest/gtest.h>

namespace zep {
namespace {

TEST(DosDeviceName, TheDevicesInAnyCaseWithAColonOrAnExtension) {
  for (const char* name : {"AUX", "con", "Prn", "NUL", "LPT1", "lpt9", "COM1",
                           "COM1:", "LPT2:", "aux.txt", "COM3.log", "nul.c"})
    EXPECT_TRUE(is_dos_device_name(name)) << name;
  for (const char* name : {"LPT", "LPT0", "LPT10", "COM", "AUXX", "printer",
                           "a.txt", "C:AUX", "", ".aux", "LPT1x"})
    EXPECT_FALSE(is_dos_device_name(name)) << name;
}

}  // namespace
}  // namespace zep
