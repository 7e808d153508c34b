#ifndef ZEP_TESTS_E2E_ZEP_FIXTURE_H_
#define ZEP_TESTS_E2E_ZEP_FIXTURE_H_

// What the end-to-end tests share: a fixture with a scratch directory of
// sample files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "e2e/expected_texts.h"
#include "e2e/zep_runner.h"

namespace zep::testing {

namespace fs = std::filesystem;

class ZepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zep_e2e_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "pat");
    fs::create_directory(dir_ / "adir");
    write_file(path("a.txt"), "alpha\r\nbeta\r\n");
    write_file(path("b.txt"), "one\ntwo");
    write_file(path("130.txt"), crlf_lines(130));
    write_file(path("pat/R.TXT"), "r\n");
    write_file(path("pat/r.doc"), "doc\n");
    env_ = {{"PATH", "/usr/bin:/bin"},
            {"TZ", "UTC"},
            {"SOURCE_DATE_EPOCH", kEpoch},
            {"ZEP_PRINTER", printer_path()}};
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const {
    return (dir_ / name).string();
  }
  std::string printer_path() const { return path("out.prn"); }
  std::optional<std::string> printed() const {
    if (!fs::exists(printer_path()))
      return std::nullopt;
    return read_file(printer_path());
  }
  RunResult zep(const std::vector<std::string>& args) {
    return run_zep(args, env_, dir_.string());
  }

  // zep's listing of `args` into the printer file, as zep-filter sends
  // it: after the printer's reset (ESC @), with the PC437 table selected
  // after the set-up sequence (ESC t 1, ESC 6).
  std::string filter_listing(const std::vector<std::string>& args) {
    EXPECT_EQ(zep(args).status, 0);
    std::string bytes = printed().value_or("");
    bool nlq = std::find(args.begin(), args.end(), "-q") != args.end();
    bytes.insert(nlq ? kSetupNlq.size() : kSetup.size(), "\x1bt\x01\x1b" "6");
    return kInitialize + bytes;
  }

  fs::path dir_;
  std::map<std::string, std::string> env_;
};

}  // namespace zep::testing

#endif  // ZEP_TESTS_E2E_ZEP_FIXTURE_H_
