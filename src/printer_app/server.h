#ifndef ZEP_PRINTER_APP_SERVER_H_
#define ZEP_PRINTER_APP_SERVER_H_

#include <pappl/pappl.h>

#include <string>

#include "printer_app/server_settings.h"

namespace zep {

inline constexpr char kAppName[] = "zep-printer-app";

// What papplMainloop's system callback is asked for: the server itself,
// or, for the sub-commands that ask about drivers, a system that serves
// nothing.
struct SystemRequest {
  bool serve = false;
  ServerSettings settings;
};

// The IEEE-1284 id of a driver, or nullptr when there is no such driver.
const char* driver_device_id(const std::string& driver);

// papplMainloop's system callback; `data` is a SystemRequest. A server
// that cannot be made as asked says why on standard error.
pappl_system_t* make_system(int num_options, cups_option_t* options,
                            void* data);

// The footer of every web page; PAPPL's pages need one.
inline constexpr char kFooterHtml[] =
    "ZEP printer application: text as text, documents as bit images.";

}  // namespace zep

#endif  // ZEP_PRINTER_APP_SERVER_H_
