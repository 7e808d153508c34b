#include "filter/cups_options.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zep {
namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

// What libcups reads in `text`, name and value. Its list starts with an
// option of the test's own, left out of the answer: libcups 2.4 loses the
// list's memory when print-quality and cupsPrintQuality replace each other
// in an otherwise empty list.
Options libcups_options(const char* text) {
  cups_option_t* options = nullptr;
  int count = cupsAddOption("zep-test-seed", "1", 0, &options);
  count = cupsParseOptions(text, count, &options);
  Options found;
  for (int i = 0; i < count; ++i)
    if (std::string_view(options[i].name) != "zep-test-seed")
      found.emplace_back(options[i].name, options[i].value);
  cupsFreeOptions(count, options);
  return found;
}

// What we read is what libcups reads: the same options, the same values.
void expect_as_libcups(const std::string& text) {
  const Options theirs = libcups_options(text.c_str());
  const CupsOptions ours(text);
  ASSERT_EQ(ours.size(), theirs.size()) << text;
  for (const auto& [name, value] : theirs) {
    const std::string* found = ours.find(name);
    ASSERT_NE(found, nullptr) << text << ": " << name;
    ASSERT_EQ(*found, value) << text << ": " << name;
  }
}

// Every form the scheduler's option strings take, and the odd ones a user
// can type with lp -o: what we read is what libcups reads, option by
// option.
TEST(CupsOptions, ReadAsLibcupsReadsThem) {
  const char* const cases[] = {
      "",
      "   ",
      "PageHeaders=True",
      "  PageHeaders=True   LineNumbers=False  ",
      "job-uuid=urn:uuid:1b2c finishings=3 number-up=1 "
      "job-originating-host-name=localhost time-at-creation=1700000000",
      "pageheaders=true PageHeaders=False",  // the last, in any case
      "PageHeaders",                         // a name alone is true
      "noPageHeaders NOLineNumbers no",      // "no" names false
      "PageSize = Letter",                   // spaces around '='
      "title='a b c' other=\"d 'e' f\"",
      "a='it\\'s' b=x\\ y c=\\\\",
      "media={media-size={x-dimension=21000 y-dimension=29700}} x=1",
      "col={a=\\} b} next=2",
      "list='a b',\"c d\",e tail=",
      "{PageHeaders=True Pitch=12}",  // a whole list in braces
      "{Pitch=12",
      "=oops PageHeaders=True",  // a nameless value ends the reading
      "print-quality=5 cupsPrintQuality=Draft",
      "cupsPrintQuality=High print-quality=3",
      "a=\"unclosed b=2",
      "a=1\tb=2\nc=3\vd=4\fe=5\rf=6",
      "trailing\\",
      "a=x\\",
  };
  for (const char* text : cases)
    expect_as_libcups(text);
}

// Strings of the characters the reading turns on, at random: the same
// options as libcups finds, with the same values.
TEST(CupsOptions, AgreeWithLibcupsOnAnyString) {
  const char alphabet[] = "ab=  '\"\\{},\tnoNO";
  std::mt19937 rng(1990);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (std::size_t i = rng() % 24; i > 0; --i)
      text += alphabet[rng() % (sizeof alphabet - 1)];
    expect_as_libcups(text);
  }
}

}  // namespace
}  // namespace zep
