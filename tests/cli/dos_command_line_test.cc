#include "cli/dos_command_line.h"

#include <gtest/gtest.h>

namespace zep {
namespace {

struct SplitCase {
  const char* line;
  std::vector<std::string> words;
  // One letter per word: 'p' may be a pattern, 'l' is taken literally.
  const char* kinds;
};

class DosCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(DosCommandLineTest, SplitsAsTheDosStartUpCode) {
  const SplitCase& c = GetParam();
  std::vector<Argument> got = split_dos_command_line(c.line);
  std::vector<std::string> texts;
  std::string kinds;
  for (const Argument& a : got) {
    texts.push_back(a.text);
    kinds += a.may_be_pattern ? 'p' : 'l';
  }
  EXPECT_EQ(texts, c.words) << "line: " << c.line;
  EXPECT_EQ(kinds, c.kinds) << "line: " << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DosCommandLineTest,
    ::testing::Values(
        SplitCase{"", {}, ""}, SplitCase{" \t\r ", {}, ""},
        SplitCase{"a.txt -h", {"a.txt", "-h"}, "pp"},
        SplitCase{"  a.txt\t\t-n\r", {"a.txt", "-n"}, "pp"},
        // Quoted: literal, spaces and tabs kept, never a pattern.
        SplitCase{"\"my file.txt\" -h", {"my file.txt", "-h"}, "lp"},
        SplitCase{"\"a\tb\"", {"a\tb"}, "l"},
        SplitCase{"\"*.txt\"", {"*.txt"}, "l"},
        SplitCase{"\"no end", {"no end"}, "l"},
        // Text right after a closing quote is a new word.
        SplitCase{"\"a b\"c", {"a b", "c"}, "lp"},
        SplitCase{"\"a\"\"b\"", {"a", "b"}, "ll"},
        // Empty arguments: two quotes, or a lone quote at the very end.
        SplitCase{"\"\"", {""}, "l"},
        SplitCase{"a.txt -h \"\"", {"a.txt", "-h", ""}, "ppl"},
        SplitCase{"a.txt \"", {"a.txt", ""}, "pl"},
        // A quote inside an unquoted word ends it and is dropped.
        SplitCase{"abc\"def ghi\"", {"abc", "def", "ghi"}, "ppp"},
        SplitCase{"abc\"", {"abc"}, "p"},
        SplitCase{"*.c\"*.h", {"*.c", "*.h"}, "pp"},
        // Backslash-quote is a literal quote, in or out of quotes; such a
        // word is never a pattern.
        SplitCase{"say\\\"hi\\\"", {"say\"hi\""}, "l"},
        SplitCase{"\\\"*.txt", {"\"*.txt"}, "l"},
        SplitCase{"\"a \\\" b\"", {"a \" b"}, "l"},
        SplitCase{"\\\"", {"\""}, "l"},
        // Any other backslash is an ordinary character.
        SplitCase{"sub\\*.txt C:\\dos\\", {"sub\\*.txt", "C:\\dos\\"}, "pp"},
        SplitCase{"\"C:\\dir\\\"", {"C:\\dir\""}, "l"},
        SplitCase{"a\\\\\"b", {"a\\\"b"}, "l"}));

TEST(ShellArgumentsTest, EveryWordMayBeAPattern) {
  std::vector<Argument> got = shell_arguments({"*.txt", "\"x\"", ""});
  ASSERT_EQ(got.size(), 3u);
  for (const Argument& a : got)
    EXPECT_TRUE(a.may_be_pattern);
  EXPECT_EQ(got[1].text, "\"x\"");
}

}  // namespace
}  // namespace zep
