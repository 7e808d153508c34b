/*
 * Builds the Platform for POSIX systems. The console and clock are made once, from the options,
 * and belong to the platform; files, directory searches and destinations are passed on to
 * functions in zep::posix. The calls that open files or make destinations also carry the run's
 * stop request, so that blocked reads and writes can give up.
 */
#include "platform/platform.h"

#include "platform/platform-posix.h"

namespace zep {
namespace {

class PosixPlatform : public Platform {
 public:
  PosixPlatform(const PlatformOptions& options, StopRequest& stop)
      : console_(posix::make_console(options.messages_to_stderr)),
        clock_(posix::make_clock(options.fixed_time)),
        stop_(stop) {}

  Console& console() override { return *console_; }
  Clock& clock() override { return *clock_; }

  Status open_input_file(const std::string& path,
                         std::unique_ptr<InputFile>* file) override {
    return posix::open_input_file(path, stop_, file);
  }
  std::string_view directory_separators() const override { return "/"; }
  bool path_exists(const std::string& path) override {
    return posix::path_exists(path);
  }
  bool search_directory(const std::string& directory,
                        const std::function<bool(std::string_view)>& wanted,
                        std::vector<std::string>& found) override {
    return posix::search_directory(directory, wanted, found);
  }
  std::unique_ptr<PrinterDestination> make_destination(
      const PrinterSetting& setting,
      const std::vector<std::string>& files) override {
    // `files` matters only to a spooler job, for its title; the other kinds ignore it.
    return posix::make_destination(setting, files, stop_);
  }

 private:
  std::unique_ptr<Console> console_;
  std::unique_ptr<Clock> clock_;
  // Not owned. Files and destinations made here refer to it directly, so it must outlive them as
  // well as this object.
  StopRequest& stop_;
};

}  // namespace

std::unique_ptr<Platform> make_platform(const PlatformOptions& options,
                                        StopRequest& stop) {
  return std::make_unique<PosixPlatform>(options, stop);
}

}  // namespace zep
