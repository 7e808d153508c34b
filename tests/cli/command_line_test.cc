/*
 * Checks through tables of argument lists which trailing words count as options, which words stay
 * file names, and when a lone argument asks for help or the version. Options are expected only
 * after the last file name, so one word that is no option turns everything before it into files.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zep {
namespace {

// The expected outcome: how many leading words remain as files, then the flags for page headers,
// line numbers, NLQ and no final eject.
struct ScanCase {
  std::vector<std::string> args;
  std::size_t files;
  bool h, n, q, l;
};

TEST(CommandLine, TakesOptionsFromTheEnd) {
  // Unknown options such as "-x" or "-hn" set no flag but are not counted as files either.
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
    CommandLine line = parse_command_line(c.args);
    const ListingOptions& options = line.options;
    EXPECT_EQ(line.action, CommandLine::Action::list) << c.args.back();
    EXPECT_EQ(line.files.size(), c.files) << c.args.back();
    // The files must be the first words in their given order: {"a.txt", "b.txt", "-q"} keeps the
    // first two.
    EXPECT_TRUE(std::equal(line.files.begin(), line.files.end(),
                           c.args.begin()))
        << c.args.back();
    EXPECT_EQ(options.page_headers, c.h) << c.args.back();
    EXPECT_EQ(options.line_numbers, c.n) << c.args.back();
    EXPECT_EQ(options.nlq, c.q) << c.args.back();
    EXPECT_EQ(options.no_final_eject, c.l) << c.args.back();
    // No case here may change the page length.
    EXPECT_EQ(options.page_length, 64);
  }
}

TEST(CommandLine, HelpAndVersionOnlyAsTheOneArgument) {
  using Action = CommandLine::Action;
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::size_t files;
  } const cases[] = {
      {{}, Action::usage, 0},
      {{"--help"}, Action::help, 0},
      {{"--version"}, Action::version, 0},
      // Anywhere else they are unknown options, passed over, or file names.
      {{"a.txt", "--help"}, Action::list, 1},
      {{"--version", "-h"}, Action::list, 0},
      {{"--help", "a.txt"}, Action::list, 2},
      {{"--HELP"}, Action::list, 0},
  };
  for (const Case& c : cases) {
    CommandLine line = parse_command_line(c.args);
    // Prints the whole list because the first case is empty, where back() would be undefined.
    EXPECT_EQ(line.action, c.action) << ::testing::PrintToString(c.args);
    EXPECT_EQ(line.files.size(), c.files) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace zep
