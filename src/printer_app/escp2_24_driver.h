#ifndef ZEP_PRINTER_APP_ESCP2_24_DRIVER_H_
#define ZEP_PRINTER_APP_ESCP2_24_DRIVER_H_

#include <pappl/pappl.h>

#include <string_view>

namespace zep {

// The driver for Epson's 24-pin ESC/P 2 printers (the LQ, DLQ and SQ
// lines): the listing's codes for text, as the 9-pin drivers send them,
// and 24-dot bit images for documents.
inline constexpr char kEscp2_24[] = "escp2-24";

// Its name, resolutions (by print-quality) and default resolution.
void fill_escp2_24(pappl_pr_driver_data_t* data);

// Whether an Epson IEEE-1284 id's model or command set names a 24-pin
// ESC/P 2 printer.
bool escp2_24_model(std::string_view model);
bool escp2_command_set(std::string_view commands);

}  // namespace zep

#endif  // ZEP_PRINTER_APP_ESCP2_24_DRIVER_H_
