#include "printer/form_feeds.h"

#include <gtest/gtest.h>

#include <string>

namespace zep {
namespace {

// ESC J feeds' units in `bytes`, and whether anything else is there but
// the ESC C that may end them.
std::int64_t fed(const std::string& bytes, std::string* rest) {
  std::int64_t units = 0;
  std::size_t i = 0;
  while (i + 2 < bytes.size() && bytes[i] == '\x1b' && bytes[i + 1] == 'J') {
    units += static_cast<unsigned char>(bytes[i + 2]);
    i += 3;
  }
  *rest = bytes.substr(i);
  return units;
}

// How each length is told to the printer: ESC C n where it is whole lines
// at 1/6 in, ESC C NUL n where whole inches past 127 lines, else feeds
// with ESC C of the lines (or inches) just over it; and the rows a listing
// may put on it.
TEST(FormFeeds, EachLengthIsSetAsThePrinterCanHoldIt) {
  using Mode = FormFeeds::Mode;
  struct Case {
    const char* name;
    int length;  // 1/100 mm
    Mode mode;
    std::string setup;
    int lines;
  } const cases[] = {
      {"letter", 27940, Mode::lines, "\x1b" "CB", 66},
      {"letter_in_whole_mm", 27900, Mode::feeds, "\x1b" "CB", 66},
      {"fan_fold_12_in", 30480, Mode::lines, "\x1b" "CH", 72},
      {"half_form", 13970, Mode::lines, "\x1b" "C!", 33},
      {"invoice_3.5_in", 8890, Mode::lines, "\x1b" "C\x15", 21},
      {"label_1_in", 2540, Mode::lines, "\x1b" "C\x06", 6},
      {"a4", 29700, Mode::feeds, "\x1b" "CG", 70},
      {"custom_7.25_in", 18415, Mode::feeds, "\x1b" "C,", 43},
      {"custom_1.3_in", 3302, Mode::feeds, "\x1b" "C\x08", 7},
      {"22_in", 55880, Mode::inches, std::string("\x1b" "C\0\x16", 4), 132},
      {"21.5_in", 54610, Mode::feeds, std::string("\x1b" "C\0\x16", 4), 129},
      {"shorter_than_1_in", 100, Mode::lines, "\x1b" "C\x06", 6},
      {"longer_than_22_in", 100000, Mode::inches,
       std::string("\x1b" "C\0\x16", 4), 132},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FormFeeds forms(c.length);
    EXPECT_EQ(forms.mode(), c.mode);
    EXPECT_EQ(forms.setup(), c.setup);
    EXPECT_EQ(forms.lines(), c.lines);
  }
}

// Forms the printer holds end with its form feed, whatever was used of
// them.
TEST(FormFeeds, AHeldFormEndsWithAFormFeed) {
  FormFeeds forms(15240);
  EXPECT_EQ(forms.end_form(0), "\f");
  EXPECT_EQ(forms.end_form(1000), "\f");
  EXPECT_EQ(forms.forms_ended(), 2);
}

// Feeds end each form at the next one's top, reckoned from the first: a
// thousand A4 forms, whatever was used of each, end 1000 x 11.69 in down
// to the 1/216 in, each form 2525 or 2526 units long; a second job that
// goes on with the run ends where one job of them all would have.
TEST(FormFeeds, FeedsEndEveryFormAtTheNextFormsTop) {
  const std::int64_t exact = 2525669;  // 1000 x 297 mm in 1/216 in
  for (int split : {1000, 1, 500, 999}) {
    SCOPED_TRACE(split);
    FormFeeds first_job(29700);
    FormFeeds second_job(29700);
    std::int64_t paper = 0;
    for (int k = 0; k < 1000; ++k) {
      if (k == split)
        second_job = FormFeeds(29700, first_job.run_forms());
      FormFeeds& job = k < split ? first_job : second_job;
      const std::int64_t used = (k * 37) % 2400;
      std::string rest;
      const std::int64_t form = used + fed(job.end_form(used), &rest);
      EXPECT_EQ(rest, "\x1b" "CG");
      EXPECT_TRUE(form == 2525 || form == 2526)
          << "form " << k + 1 << " is " << form << " long";
      paper += form;
    }
    EXPECT_EQ(paper, exact);
  }
}

// A form used past its end (a page that ran over it) ends at once: no
// feed back, and the next form's top is still reckoned from the first.
TEST(FormFeeds, AFormUsedPastItsEndIsNotFedBack) {
  FormFeeds forms(18415);
  std::string rest;
  EXPECT_EQ(fed(forms.end_form(5000), &rest), 0);
  EXPECT_EQ(rest, "\x1b" "C,");
  EXPECT_EQ(fed(forms.end_form(0), &rest), 1566);
  EXPECT_EQ(forms.top_of(2), 2 * 1566);
}

TEST(FormFeeds, PaperFeedsAreAtMost255Each) {
  EXPECT_EQ(paper_feeds(0), "");
  EXPECT_EQ(paper_feeds(-5), "");
  EXPECT_EQ(paper_feeds(255), "\x1bJ\xff");
  EXPECT_EQ(paper_feeds(600), "\x1bJ\xff\x1bJ\xff\x1bJZ");
}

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

TEST(FormFeeds, FeedsAreInThePrintersUnits) {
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
TEST(FormFeeds, FormsEndAtTheNextTopInEachHeadsUnits) {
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
TEST(FormFeeds, WhatThePageUsedIsNotFedAgain) {
  FormFeeds forms(29700, 0, kTwentyFourPinFeeds);
  const std::string end = forms.end_form(1001);
  EXPECT_EQ(fed(end, kTwentyFourPinFeeds), forms.top_of(1) - 1001);
}

}  // namespace
}  // namespace zep
