#ifndef ZEP_PRINTER_APP_DRIVERS_H_
#define ZEP_PRINTER_APP_DRIVERS_H_

#include <pappl/pappl.h>

#include "printer_app/bit_image.h"

namespace zep {

// The printer's own format: raw ESC/P, passed to the device as it is.
inline constexpr char kEscpFormat[] = "application/vnd.epson.escp";

// The drivers, FX-850, any Epson 9-pin ESC/P printer and any Epson 24-pin
// ESC/P 2 printer, and what autoadd matches them by.
pappl_pr_driver_t* printer_drivers(int* count);
const char* autoadd_driver(const char* device_info, const char* device_uri,
                           const char* device_id, void* data);
// The head of the printer's driver.
PrintHead print_head(pappl_printer_t* printer);
// Fills a printer's capabilities, defaults and callbacks.
bool fill_driver(pappl_system_t* system, const char* driver_name,
                 const char* device_uri, const char* device_id,
                 pappl_pr_driver_data_t* data, ipp_t** attrs, void* cbdata);
// What a printer has from its start: the ribbon, of a level it cannot tell.
void printer_created(pappl_printer_t* printer, void* data);

}  // namespace zep

#endif  // ZEP_PRINTER_APP_DRIVERS_H_
