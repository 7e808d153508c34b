#include "filter/job_options.h"

#include <gtest/gtest.h>

namespace zep {
namespace {

struct OptionCase {
  const char* copies;
  const char* options;
  bool h, n, q, l;
  int count;
};

TEST(JobOptions, TakesThePpdChoices) {
  const OptionCase cases[] = {
      {"1", "", false, false, false, false, 1},
      {"3", "PageHeaders=True LineNumbers=True", true, true, false, false, 3},
      {"1", "PrintQuality=NLQ LeaveLastPage=yes", false, false, true, true, 1},
      {"1", "print-quality=5", false, false, true, false, 1},
      {"1", "print-quality=3 PrintQuality=draft", false, false, false, false, 1},
      {"1", "pageheaders=on", true, false, false, false, 1},  // any case
      {"2", "job-uuid=urn:uuid:x PageHeaders=False media=Letter", false, false,
       false, false, 2},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.options);
    JobOptions job;
    ASSERT_TRUE(parse_job_options(c.copies, c.options, &job).ok());
    EXPECT_EQ(job.listing.page_headers, c.h);
    EXPECT_EQ(job.listing.line_numbers, c.n);
    EXPECT_EQ(job.listing.nlq, c.q);
    EXPECT_EQ(job.listing.no_final_eject, c.l);
    EXPECT_EQ(job.copies, c.count);
  }
}

TEST(JobOptions, RefusesWhatItCannotTake) {
  const std::pair<const char*, const char*> cases[][1] = {
      {{"0", ""}}, {{"x", ""}}, {{"1", "PageHeaders=maybe"}},
      {{"1", "PrintQuality=Best"}}};
  const char* messages[] = {
      "copies=0: not a number of copies", "copies=x: not a number of copies",
      "PageHeaders=maybe: the choices are True and False",
      "PrintQuality=Best: the choices are Draft and NLQ"};
  for (std::size_t i = 0; i < 4; ++i) {
    JobOptions job;
    Status status = parse_job_options(cases[i][0].first, cases[i][0].second, &job);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.message(), messages[i]);
  }
}

}  // namespace
}  // namespace zep
