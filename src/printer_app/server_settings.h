#ifndef ZEP_PRINTER_APP_SERVER_SETTINGS_H_
#define ZEP_PRINTER_APP_SERVER_SETTINGS_H_

#include <string>
#include <utility>
#include <vector>

#include "util/status.h"

namespace zep {

// What `zep-printer-app server -o NAME=VALUE ...` sets. Empty strings
// leave the choice to the defaults below.
struct ServerSettings {
  int port = 8631;
  std::string listen_hostname;  // every interface when empty
  std::string spool_directory;  // under TMPDIR when empty
  std::string state_file;       // ~/.config/zep-printer-app.state
  std::string log_file = "-";   // "-": standard error
  std::string log_level = "info";
  // Administration from other hosts: a PAM service to check users
  // against, over TLS; with none only this host may administer.
  std::string auth_service;
  bool tls = false;
  // A printer made at start when the state holds none.
  std::string printer_name;
  std::string device_uri;
  std::string driver = "fx850";
  // Seconds a printer may take nothing before its job ends; 0 waits for
  // ever.
  int device_timeout = 30;
  // Started by another sub-command for itself: it listens on its domain
  // socket alone.
  bool private_server = false;
};

using ServerOption = std::pair<std::string, std::string>;

// Reads the server's -o options; an unknown name or a bad value is an
// error that says which.
Status parse_server_settings(const std::vector<ServerOption>& options,
                             ServerSettings* settings);

// The state file when none is set: $XDG_CONFIG_HOME or ~/.config, or
// /var/lib for root.
std::string default_state_file(bool root, const char* xdg_config_home,
                               const char* home);

}  // namespace zep

#endif  // ZEP_PRINTER_APP_SERVER_SETTINGS_H_
