#ifndef ZEP_PRINTER_APP_SERVER_H_
#define ZEP_PRINTER_APP_SERVER_H_

#include <pappl/pappl.h>

#include "printer_app/server_settings.h"

namespace zep {

inline constexpr char kAppName[] = "zep-printer-app";

// Runs the printer application's server until it is shut down (SIGTERM,
// the shutdown sub-command, the web page); the exit status.
int run_server(const ServerSettings& settings, const char* version);

// A system that only knows the drivers, for sub-commands that ask about
// them and serve nothing.
pappl_system_t* make_driver_system(int num_options, cups_option_t* options,
                                   void* data);

// The footer of every web page; PAPPL's pages need one.
inline constexpr char kFooterHtml[] =
    "ZEP printer application: text as text, documents as bit images.";

}  // namespace zep

#endif  // ZEP_PRINTER_APP_SERVER_H_
