#ifndef ZEP_FILTER_FILTER_PLATFORM_H_
#define ZEP_FILTER_FILTER_PLATFORM_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zep {

// The platform as a CUPS filter sees it: the system's, but for its
// messages, which go to standard error as the scheduler's log lines
// ("INFO: ", "ERROR: ").
class FilterPlatform : public Platform {
 public:
  explicit FilterPlatform(std::unique_ptr<Platform> system);

  Console& console() override { return *console_; }
  // A page of the job finished, for the scheduler's page log: "PAGE: N 1",
  // a line for each page of each copy, since the copies are ours.
  void page_finished(std::int64_t page) {
    system_->console().error("PAGE: " + std::to_string(page) + " 1\n");
  }
  // A "WARNING: " line of the scheduler's log.
  void warn(std::string_view text) {
    system_->console().error("WARNING: " + std::string(text) + "\n");
  }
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

 private:
  std::unique_ptr<Platform> system_;
  std::unique_ptr<Console> console_;
};

}  // namespace zep

#endif  // ZEP_FILTER_FILTER_PLATFORM_H_
