#include "filter/filter_platform.h"

namespace zep {
namespace {

// The scheduler reads a filter's standard error line by line, each line
// led by its level. Messages come in parts ("Printing file: X . . ." then
// " Done."); a line goes out when it is whole.
class CupsLogConsole : public Console {
 public:
  explicit CupsLogConsole(Console& system) : system_(system) {}

  void message(std::string_view text) override {
    line_ += text;
    for (std::size_t lf; (lf = line_.find('\n')) != std::string::npos;) {
      system_.error("INFO: " + line_.substr(0, lf + 1));
      line_.erase(0, lf + 1);
    }
  }
  void error(std::string_view text) override {
    std::string line(text);
    if (!line.ends_with('\n'))
      line += '\n';
    system_.error("ERROR: " + line);
  }
  void output(std::string_view text) override { system_.error(text); }
  void notice(std::string_view text) override {
    std::string line(text);
    if (!line.ends_with('\n'))
      line += '\n';
    system_.error("INFO: " + line);
  }
  Status finish() override {
    if (!line_.empty())
      system_.error("INFO: " + line_ + "\n");
    line_.clear();
    return system_.finish();
  }

 private:
  Console& system_;
  std::string line_;
};

}  // namespace

FilterPlatform::FilterPlatform(std::unique_ptr<Platform> system)
    : ConsolePlatform(std::move(system), [](Console& console) {
        return std::make_unique<CupsLogConsole>(console);
      }) {}

}  // namespace zep
