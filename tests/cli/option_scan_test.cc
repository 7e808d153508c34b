/*
 * Checks the scan that takes options off the end of the argument list and returns how many leading
 * arguments are files. It stops at the first argument from the end that has no dash or is empty,
 * and passes over unknown dashed words.
 */
#include "cli/option_scan.h"

#include <gtest/gtest.h>

namespace zep {
namespace {

struct ScanCase {
  std::vector<std::string> args;
  std::size_t files;
  bool h, n, q, l;
};

TEST(ScanOptions, TakesOptionsFromTheEnd) {
  const ScanCase cases[] = {
      {{"a.txt"}, 1, false, false, false, false},
      {{"a.txt", "-h", "-n"}, 1, true, true, false, false},
      {{"a.txt", "b.txt", "-q"}, 2, false, false, true, false},
      {{"a.txt", "-l"}, 1, false, false, false, true},
      {{"-h"}, 0, true, false, false, false},
      {{"-h", "a.txt"}, 2, false, false, false, false},  // -h is a file here
      {{"a.txt", "-x", "-n"}, 1, false, true, false, false},
      {{"a.txt", "-hn"}, 1, false, false, false, false},  // no combining
      {{"a.txt", "-H"}, 1, false, false, false, false},   // case matters
      {{"a.txt", "-n", "-n"}, 1, false, true, false, false},
      {{"-?"}, 0, false, false, false, false},
      {{"a.txt", "-h", ""}, 3, false, false, false, false},  // "" stops it
      {{"a.txt", "-", "-q"}, 1, false, false, true, false},
  };
  for (const ScanCase& c : cases) {
    ListingOptions options;
    // The last argument labels a failure, so a case needs at least one: back() on an empty vector
    // is undefined.
    EXPECT_EQ(scan_options(c.args, options), c.files) << c.args.back();
    EXPECT_EQ(options.page_headers, c.h) << c.args.back();
    EXPECT_EQ(options.line_numbers, c.n) << c.args.back();
    EXPECT_EQ(options.nlq, c.q) << c.args.back();
    EXPECT_EQ(options.no_final_eject, c.l) << c.args.back();
    // No case alters the page length, so it must still be 64.
    EXPECT_EQ(options.page_length, 64);
  }
}

}  // namespace
}  // namespace zep
