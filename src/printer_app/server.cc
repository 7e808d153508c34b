#include "printer_app/server.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os.h"
#include "printer_app/device_destination.h"
#include "printer_app/drivers.h"
#include "printer_app/image_job.h"
#include "printer_app/pdf_job.h"
#include "printer_app/text_job.h"
#include "printer_app/vendor_options.h"

namespace zep {
namespace {

pappl_loglevel_t log_level(const std::string& name) {
  if (name == "debug")
    return PAPPL_LOGLEVEL_DEBUG;
  if (name == "warn")
    return PAPPL_LOGLEVEL_WARN;
  if (name == "error")
    return PAPPL_LOGLEVEL_ERROR;
  if (name == "fatal")
    return PAPPL_LOGLEVEL_FATAL;
  // "info" ends up here; parse_server_settings refuses names outside its list, so no misspelt
  // level arrives from the command line.
  return PAPPL_LOGLEVEL_INFO;
}

// Shared by the server and make_driver_system, so both know the same drivers. In the server it
// must run before the state is loaded, because saved printers are recreated by driver name.
void set_drivers(pappl_system_t* system) {
  int count = 0;
  pappl_pr_driver_t* drivers = printer_drivers(&count);
  papplSystemSetPrinterDrivers(system, count, drivers, autoadd_driver,
                               printer_created, fill_driver, nullptr);
}

pappl_system_t* create_system(const ServerSettings& settings) {
  pappl_soptions_t options = PAPPL_SOPTIONS_MULTI_QUEUE |
                             PAPPL_SOPTIONS_WEB_INTERFACE |
                             PAPPL_SOPTIONS_WEB_LOG |
                             PAPPL_SOPTIONS_WEB_SECURITY;
  if (!settings.tls)
    options |= PAPPL_SOPTIONS_NO_TLS;
  // An empty setting becomes a null pointer, which leaves the choice of directory to PAPPL; an
  // empty string would be taken as a path.
  const char* spool = settings.spool_directory.empty()
                          ? nullptr
                          : settings.spool_directory.c_str();
  const char* auth = settings.auth_service.empty()
                         ? nullptr
                         : settings.auth_service.c_str();
  return papplSystemCreate(options, kAppName, settings.port,
                           "_print,_universal", spool,
                           settings.log_file.c_str(),
                           log_level(settings.log_level), auth, false);
}

// Whether the system has a printer of this name, or one with this id.
struct PrinterSearch {
  std::string name;
  int id = 0;
  bool found_name = false;
  bool found_id = false;
};

void look_at_printer(pappl_printer_t* printer, void* data) {
  auto* search = static_cast<PrinterSearch*>(data);
  search->found_name = search->found_name ||
                       search->name == papplPrinterGetName(printer);
  search->found_id =
      search->found_id || search->id == papplPrinterGetID(printer);
}

// The printer that the settings ask for, whenever the state holds no
// printer of its name (a printer deleted on the web page comes back at
// the next start); it is the default when no printer is.
bool add_configured_printer(pappl_system_t* system,
                            const ServerSettings& settings) {
  if (settings.printer_name.empty())
    return true;
  PrinterSearch search{settings.printer_name,
                       papplSystemGetDefaultPrinterID(system)};
  papplSystemIteratePrinters(system, look_at_printer, &search);
  if (search.found_name)
    return true;
  pappl_printer_t* printer = papplPrinterCreate(
      system, 0, settings.printer_name.c_str(), settings.driver.c_str(),
      driver_device_id(settings.driver), settings.device_uri.c_str());
  if (!printer) {
    std::fprintf(stderr, "%s: cannot make printer %s on %s: %s\n", kAppName,
                 settings.printer_name.c_str(), settings.device_uri.c_str(),
                 std::strerror(errno));
    return false;
  }
  if (!search.found_id)
    papplSystemSetDefaultPrinterID(system, papplPrinterGetID(printer));
  return true;
}

// The path is the pointer that run_server registered with this callback.
bool save_state(pappl_system_t* system, void* path) {
  return papplSystemSaveState(system, static_cast<const char*>(path));
}

// The server the settings ask for, with its state loaded; nullptr, having
// said why, when it cannot be made.
pappl_system_t* make_server(const ServerSettings& settings) {
  pappl_system_t* system = create_system(settings);
  if (!system) {
    std::fprintf(stderr, "%s: cannot create the server: %s\n", kAppName,
                 cupsLastErrorString());
    return nullptr;
  }
  // papplMainloop adds the domain socket that other sub-commands reach.
  const char* host = settings.listen_hostname.empty()
                         ? nullptr
                         : settings.listen_hostname.c_str();
  if (!settings.private_server && !papplSystemAddListeners(system, host)) {
    std::fprintf(stderr, "%s: cannot listen on %s port %d: %s\n", kAppName,
                 host ? host : "every interface", settings.port,
                 std::strerror(errno));
    papplSystemDelete(system);
    return nullptr;
  }
  set_device_timeout(settings.device_timeout);
  papplSystemSetFooterHTML(system, kFooterHtml);
  // The vendor options' labels on the web page, in English only: a page
  // in another of PAPPL's languages shows their IPP names.
  papplSystemAddStringsData(system, "/zep-en.strings", "en",
                            vendor_option_strings());
  set_drivers(system);
  papplSystemAddMIMEFilter(system, "text/plain", kEscpFormat, list_text_job,
                           nullptr);
  papplSystemSetMIMECallback(system, sniff_document, nullptr);
  add_image_filters(system);
  // Before the printers are loaded: their formats are settled as they are.
  if (!add_pdf_filter(system))
    papplLog(system, PAPPL_LOGLEVEL_WARN,
             "pdftoppm and pdfinfo (poppler-utils) are not on PATH: PDF "
             "documents are refused");

  // The path lives as long as the process: the request is main()'s.
  const char* state = settings.state_file.c_str();
  papplSystemLoadState(system, state);
  papplSystemSetSaveCallback(system, save_state, const_cast<char*>(state));
  if (!add_configured_printer(system, settings)) {
    papplSystemDelete(system);
    return nullptr;
  }
  return system;
}

}  // namespace

// The IEEE-1284 id of a driver, or nullptr when there is no such driver.
const char* driver_device_id(const std::string& driver) {
  int count = 0;
  pappl_pr_driver_t* drivers = printer_drivers(&count);
  for (int i = 0; i < count; ++i)
    if (driver == drivers[i].name)
      return drivers[i].device_id;
  return nullptr;
}

pappl_system_t* make_system(int, cups_option_t*, void* data) {
  const auto* request = static_cast<const SystemRequest*>(data);
  if (request->serve)
    return make_server(request->settings);
  pappl_system_t* system =
      papplSystemCreate(PAPPL_SOPTIONS_NONE, kAppName, 0, nullptr, nullptr,
                        "-", PAPPL_LOGLEVEL_ERROR, nullptr, false);
  if (system)
    set_drivers(system);
  return system;
}

}  // namespace zep
