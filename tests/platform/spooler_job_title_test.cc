/*
 * Checks the job title built from the file names that command-line parsing yields: the first name,
 * then a comma and dots when more follow, with control characters and malformed bytes replaced by
 * question marks and the whole held to 255 bytes.
 */
#include "platform/spooler_job_title.h"

#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace zep {
namespace {

struct TitleCase {
  const char* name;
  std::vector<std::string> args;
  std::string title;
};

TEST(JobTitle, NamesTheFirstFile) {
  // Each byte of a malformed sequence gives its own question mark, so the three-byte surrogate
  // gives three, while a well-formed two-byte control such as C2 85 gives one.
  const TitleCase cases[] = {
      {"none", {}, ""},
      {"only_options", {"-h", "-n"}, ""},
      {"one", {"report.txt", "-h"}, "report.txt"},
      {"more", {"a.txt", "b.txt", "-n"}, "a.txt, ..."},
      {"dash_name", {"-x.txt", "b.txt"}, "-x.txt, ..."},
      {"utf8_kept", {"r\xc3\xa9sum\xc3\xa9.txt"}, "r\xc3\xa9sum\xc3\xa9.txt"},
      {"latin1_byte", {"r\xe9sum\xe9.txt"}, "r?sum?.txt"},
      {"newline_and_tab", {"a\nb\tc"}, "a?b?c"},
      {"c1_controls", {"a\xc2\x85" "b\xc2\x9b" "c\xc2\xa0"}, "a?b?c\xc2\xa0"},
      {"truncated_sequence", {"ab\xe2\x82"}, "ab??"},
      {"surrogate", {"\xed\xa0\x80"}, "???"},
      {"overlong", {"\xc0\xaf"}, "??"},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The title comes from the files the parsed command line names.
    EXPECT_EQ(spooler_job_title(parse_command_line(c.args).files), c.title);
  }
}

TEST(JobTitle, LongNamesAreCutAtACharacterBoundary) {
  std::string ascii(300, 'a');
  EXPECT_EQ(spooler_job_title({ascii}), std::string(255, 'a'));
  // The suffix counts toward the limit: its five bytes leave 250 of the 255 for the name.
  EXPECT_EQ(spooler_job_title({ascii, "b"}), std::string(250, 'a') + ", ...");

  // 'a' then two-byte characters fill 255 bytes exactly; without the 'a'
  // the 128th character does not fit.
  std::string wide = "a";
  for (int i = 0; i < 200; ++i)
    wide += "\xc3\xa9";
  std::string title = spooler_job_title({wide});
  EXPECT_EQ(title.size(), 255u);
  EXPECT_EQ(title, wide.substr(0, 255));
  std::string odd = wide.substr(1);
  EXPECT_EQ(spooler_job_title({odd}), odd.substr(0, 254));
}

}  // namespace
}  // namespace zep
