/*
 * Checks how a list of name and value pairs becomes a ServerSettings, and what the returned Status
 * says when a pair is wrong. Each parsing test hands a fresh struct to parse_server_settings and
 * looks at the Status as well as, or instead of, the fields. default_state_file is checked apart
 * from the parser and takes its directories as arguments, so the expected paths are fixed in the
 * test.
 */
#include "printer_app/server_settings.h"

#include <gtest/gtest.h>

namespace zep {
namespace {

TEST(ServerSettingsTest, EverySettingIsRead) {
  ServerSettings settings;
  // The values differ from the defaults checked in the next test (9100 against 8631, 5 against
  // 30), so a setting that is dropped shows up.
  ASSERT_TRUE(parse_server_settings(
                  {{"server-port", "9100"},
                   {"listen-hostname", "localhost"},
                   {"spool-directory", "/s"},
                   {"state-file", "/st"},
                   {"log-file", "/l"},
                   {"log-level", "debug"},
                   {"auth-service", "login"},
                   {"tls", "yes"},
                   {"printer-name", "fx"},
                   {"device-uri", "usb://EPSON/FX-850"},
                   {"driver", "escp9"},
                   {"device-timeout", "5"},
                   {"private-server", "true"}},
                  &settings)
                  .ok());
  EXPECT_EQ(settings.port, 9100);
  EXPECT_EQ(settings.listen_hostname, "localhost");
  EXPECT_EQ(settings.spool_directory, "/s");
  EXPECT_EQ(settings.state_file, "/st");
  EXPECT_EQ(settings.log_file, "/l");
  EXPECT_EQ(settings.log_level, "debug");
  EXPECT_EQ(settings.auth_service, "login");
  EXPECT_TRUE(settings.tls);
  EXPECT_EQ(settings.printer_name, "fx");
  EXPECT_EQ(settings.device_uri, "usb://EPSON/FX-850");
  EXPECT_EQ(settings.driver, "escp9");
  EXPECT_EQ(settings.device_timeout, 5);
}

TEST(ServerSettingsTest, DefaultsServeEveryInterfaceAndLogToStandardError) {
  ServerSettings settings;
  // An empty list is valid: printer-name and device-uri may both be absent, though one without the
  // other is refused.
  ASSERT_TRUE(parse_server_settings({}, &settings).ok());
  EXPECT_EQ(settings.port, 8631);
  EXPECT_EQ(settings.listen_hostname, "");
  EXPECT_EQ(settings.log_file, "-");
  EXPECT_EQ(settings.driver, "fx850");
  EXPECT_EQ(settings.device_timeout, 30);
  EXPECT_FALSE(settings.tls);
}

TEST(ServerSettingsTest, BadSettingsSayWhich) {
  // Messages are compared whole, so rewording one means changing it here too. "80x" and "30s"
  // start with numbers in range, yet the trailing letter makes them fail.
  const struct {
    std::vector<ServerOption> options;
    const char* message;
  } cases[] = {
      {{{"server-port", "80x"}},
       "server-port: '80x' is not a port number (1-65535)"},
      {{{"server-port", "0"}}, "server-port: '0' is not a port number (1-65535)"},
      {{{"log-level", "loud"}},
       "log-level: 'loud' is not one of debug, info, warn, error, fatal"},
      {{{"tls", "maybe"}}, "tls: 'maybe' is not yes or no"},
      {{{"device-timeout", "-1"}},
       "device-timeout: '-1' is not a number of seconds (0-86400)"},
      {{{"device-timeout", "30s"}},
       "device-timeout: '30s' is not a number of seconds (0-86400)"},
      {{{"colour", "red"}}, "unknown server setting 'colour'"},
      {{{"printer-name", "fx"}},
       "printer-name and device-uri make a printer together: give both"},
  };
  for (const auto& c : cases) {
    ServerSettings settings;
    Status parsed = parse_server_settings(c.options, &settings);
    EXPECT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.message(), c.message);
  }
}

TEST(ServerSettingsTest, TheStateFileIsTheUsersOwn) {
  // With true the system path wins even though both directories are given.
  EXPECT_EQ(default_state_file(true, "/x", "/h"),
            "/var/lib/zep-printer-app.state");
  EXPECT_EQ(default_state_file(false, "/x", "/h"), "/x/zep-printer-app.state");
  // A null second argument falls back to .config under the third.
  EXPECT_EQ(default_state_file(false, nullptr, "/h"),
            "/h/.config/zep-printer-app.state");
}

}  // namespace
}  // namespace zep
