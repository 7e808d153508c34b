#include "filter/cups_options.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

namespace zep {
namespace {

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
  for (const char* text : cases) {
    cups_option_t* options = nullptr;
    const int count = cupsParseOptions(text, 0, &options);
    const CupsOptions ours(text);
    EXPECT_EQ(ours.size(), static_cast<std::size_t>(count)) << text;
    for (int i = 0; i < count; ++i) {
      const std::string* value = ours.find(options[i].name);
      ASSERT_NE(value, nullptr) << text << ": " << options[i].name;
      EXPECT_EQ(*value, options[i].value) << text << ": " << options[i].name;
    }
    cupsFreeOptions(count, options);
  }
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
    cups_option_t* options = nullptr;
    const int count = cupsParseOptions(text.c_str(), 0, &options);
    const CupsOptions ours(text);
    ASSERT_EQ(ours.size(), static_cast<std::size_t>(count)) << text;
    for (int i = 0; i < count; ++i) {
      const std::string* value = ours.find(options[i].name);
      ASSERT_NE(value, nullptr) << text << ": " << options[i].name;
      ASSERT_EQ(*value, options[i].value) << text << ": " << options[i].name;
    }
    cupsFreeOptions(count, options);
  }
}

}  // namespace
}  // namespace zep
