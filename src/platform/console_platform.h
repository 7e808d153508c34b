#ifndef ZEP_PLATFORM_CONSOLE_PLATFORM_H_
#define ZEP_PLATFORM_CONSOLE_PLATFORM_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zep {

// The system's platform with a console of a front end's own (a scheduler's
// log, a printer application's job log) standing in for the terminal.
class ConsolePlatform : public Platform {
 public:
  // `make_console` makes the stand-in, given the system's console to
  // write to.
  ConsolePlatform(
      std::unique_ptr<Platform> system,
      const std::function<std::unique_ptr<Console>(Console&)>& make_console)
      : system_(std::move(system)),
        console_(make_console(system_->console())) {}

  Console& console() override { return *console_; }
  Clock& clock() override { return system_->clock(); }
  Status open_input_file(const std::string& path,
                         std::unique_ptr<InputFile>* file) override {
    return system_->open_input_file(path, file);
  }
  Status make_scratch_file(std::unique_ptr<ScratchFile>* file) override {
    return system_->make_scratch_file(file);
  }
  std::string_view directory_separators() const override {
    return system_->directory_separators();
  }
  bool path_exists(const std::string& path) override {
    return system_->path_exists(path);
  }
  bool search_directory(const std::string& directory,
                        const std::function<bool(std::string_view)>& wanted,
                        std::vector<std::string>& found) override {
    return system_->search_directory(directory, wanted, found);
  }
  std::unique_ptr<PrinterDestination> make_destination(
      const PrinterSetting& setting,
      const std::vector<std::string>& files) override {
    return system_->make_destination(setting, files);
  }

 protected:
  Platform& system() { return *system_; }

 private:
  std::unique_ptr<Platform> system_;
  std::unique_ptr<Console> console_;
};

}  // namespace zep

#endif  // ZEP_PLATFORM_CONSOLE_PLATFORM_H_
