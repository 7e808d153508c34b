/*
 * Checks how wildcard words expand to file names, using real files in a temporary directory
 * rebuilt for each test. Most tests send words through shell_arguments, which marks every word as
 * a possible pattern, and compare the result with full paths. The test of quoted words builds its
 * Argument values by hand, because it needs that mark switched off.
 */
#include "cli/argument_expansion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace zep {
namespace {

namespace fs = std::filesystem;

class ArgumentExpansionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zep_expand_" + std::to_string(::testing::UnitTest::GetInstance()
                                               ->random_seed()) +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run may have left; create_symlink would throw on a name that
    // exists.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* name : {"a.txt", "B.TXT", "c.doc", ".hidden.txt", "noext"})
      std::ofstream(dir_ / name) << "x\n";
    // d.txt, a directory, and m.txt, a link to nothing, fit *.txt but must stay out of the
    // results, while l.txt, a link to a regular file, must be in them.
    fs::create_directory(dir_ / "d.txt");
    fs::create_symlink("a.txt", dir_ / "l.txt");
    fs::create_symlink("nowhere", dir_ / "m.txt");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Has to stay above platform_, whose initialiser uses it: members are built in the order of
  // declaration.
  StopRequest stop_;
  std::unique_ptr<Platform> platform_ = make_platform({}, stop_);

  std::string path(const std::string& name) {
    return (dir_ / name).string();
  }

  // Words as a shell hands them over.
  std::vector<std::string> expand(const std::vector<std::string>& words) {
    return expand_arguments(shell_arguments(words), *platform_);
  }

  // Sorting frees the tests from the order in which names are found; capitals sort first, so B.TXT
  // comes before a.txt.
  std::vector<std::string> expand_sorted(const std::string& arg) {
    std::vector<std::string> out = expand({arg});
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir_;
};

TEST_F(ArgumentExpansionTest, MatchesRegularVisibleFilesIgnoringCase) {
  EXPECT_EQ(expand_sorted(path("*.TXT")),
            (std::vector<std::string>{path("B.TXT"), path("a.txt"),
                                      path("l.txt")}));
}

TEST_F(ArgumentExpansionTest, StarDotStarAlsoMatchesNamesWithoutDot) {
  EXPECT_EQ(expand_sorted(path("*.*")),
            (std::vector<std::string>{path("B.TXT"), path("a.txt"),
                                      path("c.doc"), path("l.txt"),
                                      path("noext")}));
}

TEST_F(ArgumentExpansionTest, KeepsWhatIsNotAPatternOrMatchesNothing) {
  const std::vector<std::string> kept = {
      path("*.none"),            // no match
      path("missing/*.txt"),     // no such directory
      dir_.string() + "*/a.txt", // wildcard only in the directory part
      "-?",
      "plain.txt",
  };
  for (const std::string& arg : kept)
    EXPECT_EQ(expand({arg}), std::vector<std::string>{arg});
}

TEST_F(ArgumentExpansionTest, AnExistingNameIsNotAPattern) {
  // The pattern would also match a.txt and others, yet only the file literally called *.txt may
  // come back.
  std::ofstream(dir_ / "*.txt") << "literal\n";
  EXPECT_EQ(expand({path("*.txt")}),
            std::vector<std::string>{path("*.txt")});
}

TEST_F(ArgumentExpansionTest, ExpandsInPlaceWithDuplicates) {
  std::vector<std::string> out =
      expand({"first", path("a*.txt"), path("a.txt"), "-n"});
  // The pattern matches just a.txt, which is also named outright: both copies stay, each in its
  // word's place.
  EXPECT_EQ(out, (std::vector<std::string>{"first", path("a.txt"),
                                           path("a.txt"), "-n"}));
}

TEST_F(ArgumentExpansionTest, AQuotedWordIsNeverAPattern) {
  std::vector<Argument> args = {{path("*.txt"), false}, {path("a*.txt"), true}};
  EXPECT_EQ(expand_arguments(args, *platform_),
            (std::vector<std::string>{path("*.txt"), path("a.txt")}));
}

}  // namespace
}  // namespace zep
