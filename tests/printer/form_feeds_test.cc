#include "printer/form_feeds.h"

#include <gtest/gtest.h>

#include <string>

namespace zep {
namespace {

// The paper a stream of ESC J and ESC ( v moves, in the printer's finest
// feed: ESC J n is n of `feeds`' ESC J unit, ESC ( v n is n/360 in.
std::int64_t fed(const std::string& bytes, FeedUnits feeds) {
  std::int64_t units = 0;
  for (std::size_t i = 0; i + 2 < bytes.size();) {
    if (bytes.compare(i, 2, "\x1bJ") == 0) {
      units += static_cast<unsigned char>(bytes[i + 2]) * feeds.steps_a_feed;
      i += 3;
    } else if (bytes.compare(i, 5, std::string("\x1b(v\x02\0", 5)) == 0) {
      units += static_cast<unsigned char>(bytes[i + 5]) +
               256 * static_cast<unsigned char>(bytes[i + 6]);
      i += 7;
    } else {
      ++i;
    }
  }
  return units;
}

TEST(FormFeedsTest, FeedsAreInThePrintersUnits) {
  const std::string odd("\x1b(v\x02\0\x01\0", 7);
  const struct {
    FeedUnits feeds;
    std::int64_t units;
    std::string bytes;
  } cases[] = {
      {kNinePinFeeds, 0, ""},
      {kNinePinFeeds, -3, ""},
      {kNinePinFeeds, 300, "\x1bJ\xff\x1bJ\x2d"},
      {kTwentyFourPinFeeds, 0, ""},
      {kTwentyFourPinFeeds, 1, odd},
      {kTwentyFourPinFeeds, 2, "\x1bJ\x01"},
      {kTwentyFourPinFeeds, 511, "\x1bJ\xff" + odd},
      {kTwentyFourPinFeeds, 600, "\x1bJ\xff\x1bJ\x2d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.feeds.per_inch) + " an inch, " +
                 std::to_string(c.units));
    EXPECT_EQ(paper_feeds(c.units, c.feeds), c.bytes);
  }
}

// A form the printer holds is the same ESC C on either head; one it
// cannot hold (A4, 8.5 x 7.25 in) is fed to each next top in the head's
// units, every top reckoned from the first, so that a thousand forms end
// a thousand forms down to the head's finest step.
TEST(FormFeedsTest, FormsEndAtTheNextTopInEachHeadsUnits) {
  const struct {
    int length_hmm;
    const char* setup;
    bool fed;
  } forms[] = {
      {27940, "\x1b" "C\x42", false},  // Letter, 66 lines
      {15240, "\x1b" "C\x24", false},  // 6 in, 36 lines
      {29700, "\x1b" "C\x47", true},   // A4: 71 lines, a little longer
      {18415, "\x1b" "C\x2c", true},
  };
  for (const FeedUnits feeds : {kNinePinFeeds, kTwentyFourPinFeeds})
    for (const auto& form : forms) {
      SCOPED_TRACE(std::to_string(feeds.per_inch) + " an inch, " +
                   std::to_string(form.length_hmm) + " hmm");
      FormFeeds forms(form.length_hmm, 0, feeds);
      EXPECT_EQ(forms.setup(), form.setup);
      std::int64_t paper = 0;
      for (int k = 0; k < 1000; ++k) {
        const std::string end = forms.end_form(0);
        if (!form.fed) {
          EXPECT_EQ(end, "\f");
          continue;
        }
        EXPECT_TRUE(end.ends_with(form.setup));
        paper += fed(end, feeds);
      }
      if (form.fed) {
        EXPECT_EQ(paper, (1000LL * form.length_hmm * feeds.per_inch + 1270) /
                             2540);
      }
      EXPECT_EQ(forms.top_of(1000),
                (1000LL * form.length_hmm * feeds.per_inch + 1270) / 2540);
    }
}

// What a page used is taken off the feed to the next top.
TEST(FormFeedsTest, WhatThePageUsedIsNotFedAgain) {
  FormFeeds forms(29700, 0, kTwentyFourPinFeeds);
  const std::string end = forms.end_form(1001);
  EXPECT_EQ(fed(end, kTwentyFourPinFeeds), forms.top_of(1) - 1001);
}

}  // namespace
}  // namespace zep
