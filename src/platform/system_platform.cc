// The platform of the system we run on, made of its os:: parts.

#include "platform/no_command_destination.h"
#include "platform/os.h"
#include "platform/platform.h"

namespace zep {
namespace {

// Picks the destination by the setting's kind; only a command or a path reads setting.target.
std::unique_ptr<PrinterDestination> make_destination(
    const PrinterSetting& setting, const std::vector<std::string>& files,
    const StopRequest& stop) {
  using Kind = PrinterSetting::Kind;
  switch (setting.kind) {
    case Kind::standard_output:
      return os::make_standard_output_destination(files, stop);
    case Kind::command:
      // Tested first, so that a target naming no command never reaches make_command_destination.
      if (NoCommandDestination::names_no_command(setting.target))
        return std::make_unique<NoCommandDestination>();
      return os::make_command_destination(setting.target, stop);
    case Kind::path:
      return os::make_path_destination(setting.target, files, stop);
    case Kind::spooler:
      // Leaves the switch instead of returning, so that the function ends in a return whatever
      // value kind holds.
      break;
  }
  return os::make_spooler_destination(files, stop);
}

// Holds the console and the clock for its lifetime and passes the run's one stop request to the
// os:: functions that take it; the other methods are plain forwards.
class SystemPlatform : public Platform {
 public:
  SystemPlatform(const PlatformOptions& options, StopRequest& stop)
      : console_(os::make_console(options.messages_to_stderr)),
        clock_(os::make_clock(options.fixed_time)),
        stop_(stop) {}

  Console& console() override { return *console_; }
  Clock& clock() override { return *clock_; }

  Status open_input_file(const std::string& path,
                         std::unique_ptr<InputFile>* file) override {
    return os::open_input_file(path, stop_, file);
  }
  Status make_scratch_file(std::unique_ptr<ScratchFile>* file) override {
    return os::make_scratch_file(stop_, file);
  }
  std::string_view directory_separators() const override {
    return os::kDirectorySeparators;
  }
  bool path_exists(const std::string& path) override {
    return os::path_exists(path);
  }
  bool search_directory(const std::string& directory,
                        const std::function<bool(std::string_view)>& wanted,
                        std::vector<std::string>& found) override {
    return os::search_directory(directory, wanted, found);
  }
  std::unique_ptr<PrinterDestination> make_destination(
      const PrinterSetting& setting,
      const std::vector<std::string>& files) override {
    // The qualifier is needed: the bare name would find this member, which takes two arguments,
    // and hide the free function.
    return zep::make_destination(setting, files, stop_);
  }

 private:
  std::unique_ptr<Console> console_;
  std::unique_ptr<Clock> clock_;
  // Not owned: the caller's object has to outlive the platform, which uses it long after the
  // constructor returned.
  StopRequest& stop_;
};

}  // namespace

std::unique_ptr<Platform> make_platform(const PlatformOptions& options,
                                        StopRequest& stop) {
  return std::make_unique<SystemPlatform>(options, stop);
}

}  // namespace zep
