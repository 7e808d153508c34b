/*
 * Turns the server's NAME=VALUE pairs into a ServerSettings, and works out a path for the state
 * when none is named. parse_server_settings takes the pairs in order; ports, seconds, switches and
 * the log level pass through a helper that writes its target only once the value is accepted, the
 * rest are copied as text. The first bad pair ends the parse, and what earlier pairs set stays in
 * the caller's struct.
 */
#include "printer_app/server_settings.h"

#include <charconv>
#include <string_view>

namespace zep {
namespace {

// Matched exactly, so "INFO" is refused. The error text in take_log_level spells the names out
// again and must change with them.
constexpr std::string_view kLogLevels[] = {"debug", "info", "warn", "error",
                                           "fatal"};

Status take_port(const std::string& value, int* port) {
  int number = 0;
  auto [end, error] =
      std::from_chars(value.data(), value.data() + value.size(), number);
  // from_chars stops at the first character that does not belong to the number, so "8631x"
  // converts but ends before the x and is refused here; "", "0" and "65536" fail too.
  if (error != std::errc() || end != value.data() + value.size() ||
      number < 1 || number > 65535)
    return Status::error("server-port: '" + value +
                         "' is not a port number (1-65535)");
  *port = number;
  return {};
}

Status take_seconds(const std::string& value, int* seconds) {
  int number = 0;
  auto [end, error] =
      std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size() ||
      number < 0 || number > 86400)
    return Status::error("device-timeout: '" + value +
                         "' is not a number of seconds (0-86400)");
  *seconds = number;
  return {};
}

Status take_log_level(const std::string& value, std::string* level) {
  for (std::string_view known : kLogLevels)
    if (value == known) {
      *level = value;
      return {};
    }
  return Status::error("log-level: '" + value +
                       "' is not one of debug, info, warn, error, fatal");
}

Status take_switch(const std::string& value, bool* on) {
  if (value == "yes" || value == "on" || value == "true")
    *on = true;
  else if (value == "no" || value == "off" || value == "false")
    *on = false;
  else
    return Status::error("tls: '" + value + "' is not yes or no");
  return {};
}

}  // namespace

Status parse_server_settings(const std::vector<ServerOption>& options,
                             ServerSettings* settings) {
  for (const auto& [name, value] : options) {
    // Starts as success, so the branches that only copy a string pass the check below.
    Status taken;
    if (name == "server-port")
      taken = take_port(value, &settings->port);
    else if (name == "log-level")
      taken = take_log_level(value, &settings->log_level);
    else if (name == "listen-hostname")
      settings->listen_hostname = value;
    else if (name == "spool-directory")
      settings->spool_directory = value;
    else if (name == "state-file")
      settings->state_file = value;
    else if (name == "log-file")
      settings->log_file = value;
    else if (name == "auth-service")
      settings->auth_service = value;
    else if (name == "tls")
      taken = take_switch(value, &settings->tls);
    else if (name == "printer-name")
      settings->printer_name = value;
    else if (name == "device-uri")
      settings->device_uri = value;
    else if (name == "driver")
      settings->driver = value;
    else if (name == "device-timeout")
      taken = take_seconds(value, &settings->device_timeout);
    else if (name == "private-server")
      taken = take_switch(value, &settings->private_server);
    else
      taken = Status::error("unknown server setting '" + name + "'");
    if (!taken.ok())
      return taken;
  }
  // Checked after the loop so that the two may come in either order; an empty value counts as not
  // given.
  if (settings->printer_name.empty() != settings->device_uri.empty())
    return Status::error(
        "printer-name and device-uri make a printer together: give both");
  return {};
}

std::string default_state_file(bool root, const char* xdg_config_home,
                               const char* home) {
  if (root)
    return "/var/lib/zep-printer-app.state";
  if (xdg_config_home && *xdg_config_home)
    return std::string(xdg_config_home) + "/zep-printer-app.state";
  // With no usable home either, the path is relative to the working directory:
  // ./.config/zep-printer-app.state.
  return std::string(home && *home ? home : ".") +
         "/.config/zep-printer-app.state";
}

}  // namespace zep
