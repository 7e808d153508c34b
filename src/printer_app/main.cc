// zep-printer-app: an Epson 9-pin ESC/P or 24-pin ESC/P 2 printer served as
// a driverless IPP Everywhere printer. Text jobs are listed as ZEP lists
// them, in the printer's own text mode; documents (PDF by way of the
// client's raster, PWG and Apple raster, JPEG, PNG) print as bit images.
//
// papplMainloop runs every sub-command; the server's settings are read
// here first, so that a setting it does not know stops it before anything
// listens.

#include <pappl/pappl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os.h"
#include "printer_app/drivers.h"
#include "printer_app/server.h"
#include "printer_app/server_settings.h"
#include "util/version.h"

using zep::ServerSettings;

namespace {

// The -o NAME=VALUE (or -oNAME=VALUE) words after `server`; anything else
// is a usage error.
bool server_options(int argc, char** argv,
                    std::vector<zep::ServerOption>* options) {
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "-o" && i + 1 < argc)
      word = argv[++i];
    else if (word.starts_with("-o"))
      word.erase(0, 2);
    else
      return false;
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos)
      return false;
    options->emplace_back(word.substr(0, equals), word.substr(equals + 1));
  }
  return true;
}

// The server's settings from its command line; false, having said why,
// when they are wrong.
bool read_server_settings(int argc, char** argv, ServerSettings* settings) {
  std::vector<zep::ServerOption> options;
  if (!server_options(argc, argv, &options)) {
    std::fprintf(stderr,
                 "Usage: %s server [-o NAME=VALUE]...\n"
                 "Settings: server-port, listen-hostname, spool-directory, "
                 "state-file, log-file, log-level, auth-service, tls, "
                 "printer-name, device-uri, driver\n",
                 zep::kAppName);
    return false;
  }
  settings->state_file =
      zep::default_state_file(zep::os::user_id() == 0,
                              std::getenv("XDG_CONFIG_HOME"),
                              std::getenv("HOME"));
  if (zep::Status parsed = zep::parse_server_settings(options, settings);
      !parsed.ok()) {
    std::fprintf(stderr, "%s: %s\n", zep::kAppName, parsed.message().c_str());
    return false;
  }
  if (!zep::driver_device_id(settings->driver)) {
    std::fprintf(stderr,
                 "%s: no driver '%s': the drivers are fx850, escp9 and escp2-24\n",
                 zep::kAppName, settings->driver.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  static zep::SystemRequest request;
  request.serve = argc >= 2 && std::strcmp(argv[1], "server") == 0;
  if (request.serve && !read_server_settings(argc, argv, &request.settings))
    return 1;
  int count = 0;
  pappl_pr_driver_t* drivers = zep::printer_drivers(&count);
  return papplMainloop(argc, argv, ZEP_VERSION, zep::kFooterHtml, count,
                       drivers, zep::autoadd_driver, zep::fill_driver, nullptr,
                       nullptr, zep::make_system, nullptr, &request);
}
