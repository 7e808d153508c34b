#ifndef ZEP_TESTS_E2E_ZEP_FIXTURE_H_
#define ZEP_TESTS_E2E_ZEP_FIXTURE_H_

// What the end-to-end tests share: the program's fixed texts and byte
// sequences, and a fixture with a scratch directory of sample files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "e2e/zep_runner.h"

namespace zep::testing {

namespace fs = std::filesystem;

inline const std::string kBanner =
    "ZEP - Text file print utility for Epson FX-850\n"
    "Version 1.21     Nov 11, 1990\n"
    "Copyright (c) 2026 the ZEP authors; MIT License.\n";
inline const std::string kUsage =
    "USAGE: zep <filename(s)> <option(s)>\n"
    "                  -h   header on each page\n"
    "                  -n   add line numbers\n"
    "                  -q   near letter quality";
inline const std::string kSetup("\x1bl\x05\x1bx\x00\x1bM", 8);
inline const std::string kSetupNlq("\x1bl\x05\x1bk\x00\x1bx\x01\x1bM", 11);
inline const std::string kReset("\x1bP\x1bl\x00\x1bx\x00", 8);
// SOURCE_DATE_EPOCH of every run: 1990-03-07 09:05:40 UTC.
inline const std::string kEpoch = "636800740";

inline std::string progress(const std::string& name) {
  return "Printing file: " + name + " . . . Done.\n";
}
inline std::string header1(const std::string& name) {
  return name + "\t\t\t3/7/1990   9:05\t\t\tpage 1\n\n";
}
inline std::string header(const std::string& name, int page) {
  return name + "\t\t\t\t\t\t\t\tpage " + std::to_string(page) + "\n\n";
}
inline std::string numbered_lines(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) {
    std::string n = std::to_string(i);
    text += std::string(n.size() < 5 ? 5 - n.size() : 0, ' ') + n +
            ":  line " + n + "\n";
  }
  return text;
}
inline std::string crlf_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i)
    text += "line " + std::to_string(i) + "\r\n";
  return text;
}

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

  // zep's listing of `args` into the printer file, with the PC437 table
  // selected after the set-up sequence (ESC t 1, ESC 6), as zep-filter
  // sends it.
  std::string filter_listing(const std::vector<std::string>& args) {
    EXPECT_EQ(zep(args).status, 0);
    std::string bytes = printed().value_or("");
    bool nlq = std::find(args.begin(), args.end(), "-q") != args.end();
    bytes.insert(nlq ? kSetupNlq.size() : kSetup.size(), "\x1bt\x01\x1b" "6");
    return bytes;
  }

  fs::path dir_;
  std::map<std::string, std::string> env_;
};

}  // namespace zep::testing

#endif  // ZEP_TESTS_E2E_ZEP_FIXTURE_H_
