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

}  // namespace
}  // namespace zep
