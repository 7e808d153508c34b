/*
 * Builds the Platform for Windows, the counterpart of the POSIX one behind the same interface. It
 * owns a console and a clock made from the options and forwards the remaining work to functions in
 * zep::win32, adding the stop request where a file is opened or a destination made.
 */
#include "platform/platform-win32.h"

#include "platform/platform.h"

namespace zep {
namespace {

class WindowsPlatform : public Platform {
 public:
  WindowsPlatform(const PlatformOptions& options, StopRequest& stop)
      : console_(win32::make_console(options.messages_to_stderr)),
        clock_(win32::make_clock(options.fixed_time)),
        stop_(stop) {}

  // The reference is good only while the platform lives.
  Console& console() override { return *console_; }
  Clock& clock() override { return *clock_; }

  Status open_input_file(const std::string& path,
                         std::unique_ptr<InputFile>* file) override {
    // *file is set only on success. The opened file refers to the stop request, not to this
    // object, so it may outlive the platform.
    return win32::open_input_file(path, stop_, file);
  }
  // '/' ends a directory too: Windows takes it in paths, and "sub/*.txt"
  // should find the files in sub, not names that open nothing.
  std::string_view directory_separators() const override { return "\\/:"; }
  bool path_exists(const std::string& path) override {
    return win32::path_exists(path);
  }
  bool search_directory(const std::string& directory,
                        const std::function<bool(std::string_view)>& wanted,
                        std::vector<std::string>& found) override {
    return win32::search_directory(directory, wanted, found);
  }
  std::unique_ptr<PrinterDestination> make_destination(
      const PrinterSetting& setting,
      const std::vector<std::string>& files) override {
    return win32::make_destination(setting, files, stop_);
  }

 private:
  std::unique_ptr<Console> console_;
  std::unique_ptr<Clock> clock_;
  // Not owned; the caller of make_platform() keeps it alive for as long as the platform and its
  // files are in use.
  StopRequest& stop_;
};

}  // namespace

std::unique_ptr<Platform> make_platform(const PlatformOptions& options,
                                        StopRequest& stop) {
  return std::make_unique<WindowsPlatform>(options, stop);
}

}  // namespace zep
