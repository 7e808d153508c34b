/*
 * Checks how a CUPS copies string and option string become a job's settings. Each test hands both
 * strings to parse_job_options with a fresh job and warning list, then compares the fields it
 * filled in. Two tables cover values that are accepted without a warning. The other two tests
 * separate the outcomes for bad input: a bad copies string fails the call, while a bad option
 * value only adds a warning and the call still succeeds.
 */
#include "filter/job_options.h"

#include <gtest/gtest.h>

namespace zep {
namespace {

// One row of input and the job expected from it: h is page_headers, n line_numbers, q nlq, l
// no_final_eject, and count the copies.
struct OptionCase {
  const char* copies;
  const char* options;
  bool h, n, q, l;
  int count;
};

// Options the listing has no use for, such as job-uuid, must pass without a warning, since a
// scheduler's string carries them with every job.
TEST(JobOptions, TakesThePpdChoices) {
  const OptionCase cases[] = {
      {"1", "", false, false, false, false, 1},
      {"3", "PageHeaders=True LineNumbers=True", true, true, false, false, 3},
      {"1", "PrintQuality=NLQ LeaveLastPage=yes", false, false, true, true, 1},
      {"1", "print-quality=5", false, false, true, false, 1},
      {"1", "print-quality=3 PrintQuality=draft", false, false, false, false, 1},
      // What CUPS makes of print-quality=4 and 5.
      {"1", "cupsPrintQuality=Normal", false, false, true, false, 1},
      {"1", "cupsPrintQuality=High", false, false, true, false, 1},
      {"1", "cupsPrintQuality=Draft", false, false, false, false, 1},
      {"1", "pageheaders=on", true, false, false, false, 1},  // any case
      {"2", "job-uuid=urn:uuid:x PageHeaders=False media=Letter", false, false,
       false, false, 2},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.options);
    // Made anew for each row, so that no setting or warning carries over from the row before.
    JobOptions job;
    std::vector<std::string> warnings;
    ASSERT_TRUE(parse_job_options(c.copies, c.options, &job, &warnings).ok());
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(job.listing.page_headers, c.h);
    EXPECT_EQ(job.listing.line_numbers, c.n);
    EXPECT_EQ(job.listing.nlq, c.q);
    EXPECT_EQ(job.listing.no_final_eject, c.l);
    EXPECT_EQ(job.copies, c.count);
  }
}

// Forms are counted at six lines to the inch. Custom.8.5x12in gives 12 * 6 = 72 lines;
// Custom.612x432 has no unit and is read in points, so 432 / 72 = 6 inches gives 36; A4's 297 mm
// is about 11.69 inches, or 70.2 lines, of which 70 whole ones count. With both media=A4 and
// PageSize=Legal given, Legal's 14 inches win with 84.
TEST(JobOptions, FitsTheListingToTheForm) {
  struct Case {
    const char* options;
    Overflow overflow;
    Pitch pitch;
    InputEncoding encoding;
    int form_lines;
  } const cases[] = {
      {"", Overflow::wrap, Pitch::elite, InputEncoding::detect, 66},
      {"Overflow=Truncate Pitch=17 InputEncoding=Latin1", Overflow::truncate,
       Pitch::condensed_pica, InputEncoding::latin1, 66},
      {"Overflow=Pieces Pitch=10 InputEncoding=PC437", Overflow::pieces,
       Pitch::pica, InputEncoding::pc437, 66},
      {"Pitch=20 InputEncoding=utf-8", Overflow::wrap, Pitch::condensed_elite,
       InputEncoding::utf8, 66},
      {"PageSize=FanFoldGerman", Overflow::wrap, Pitch::elite,
       InputEncoding::detect, 72},
      {"media=iso_a4_210x297mm", Overflow::wrap, Pitch::elite,
       InputEncoding::detect, 70},
      {"media=A4 PageSize=Legal", Overflow::wrap, Pitch::elite,
       InputEncoding::detect, 84},
      {"PageSize=StatementRotated", Overflow::wrap, Pitch::elite,
       InputEncoding::detect, 33},
      {"PageSize=Custom.8.5x12in", Overflow::wrap, Pitch::elite,
       InputEncoding::detect, 72},
      {"PageSize=Custom.612x432", Overflow::wrap, Pitch::elite,
       InputEncoding::detect, 36},
      {"media=custom_form_8.5x10in,tractor", Overflow::wrap, Pitch::elite,
       InputEncoding::detect, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    JobOptions job;
    std::vector<std::string> warnings;
    ASSERT_TRUE(parse_job_options("1", c.options, &job, &warnings).ok());
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(job.listing.overflow, c.overflow);
    EXPECT_EQ(job.listing.pitch, c.pitch);
    EXPECT_EQ(job.encoding, c.encoding);
    EXPECT_EQ(job.listing.form_lines, c.form_lines);
    // The two lines at the perforation are left free.
    EXPECT_EQ(job.listing.page_length, c.form_lines - 2);
  }
}

// Zero, letters, nothing at all and digits with a letter after them are each refused, so "2x" is
// not taken as 2.
TEST(JobOptions, CopiesMustBeANumber) {
  for (const char* copies : {"0", "x", "", "2x"}) {
    JobOptions job;
    std::vector<std::string> warnings;
    Status status = parse_job_options(copies, "", &job, &warnings);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.message(),
              std::string("copies=") + copies + ": not a number of copies");
  }
}

// A value that is not a choice is a warning and the default: the job
// prints.
TEST(JobOptions, AValueThatIsNoChoiceIsAWarning) {
  JobOptions job;
  std::vector<std::string> warnings;
  ASSERT_TRUE(parse_job_options("1",
                                "PageHeaders=maybe PrintQuality=Best Pitch=15 "
                                "LineNumbers=True PageSize=Custom.8.5x30in",
                                &job, &warnings)
                  .ok());
  // Comparing the whole list fixes the number of warnings, their wording and their order, here
  // that of the options in the string. Thirty inches would be 180 lines, past the 22 inch limit of
  // 132.
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "PageHeaders=maybe: the choices are True and False; "
                          "printing as if it were not given",
                          "PrintQuality=Best: the choices are Draft and NLQ; "
                          "printing as if it were not given",
                          "Pitch=15: the choices are 10, 12, 17 and 20; "
                          "printing as if it were not given",
                          "PageSize=Custom.8.5x30in: not a form the printer "
                          "can take (5 lines to 22 inches); "
                          "printing on the one before",
                      }));
  EXPECT_FALSE(job.listing.page_headers);
  // Stands between bad values in the string, so it shows that a warning does not stop the reading
  // of later options.
  EXPECT_TRUE(job.listing.line_numbers);
  EXPECT_EQ(job.listing.pitch, Pitch::elite);
  // No valid form came earlier in the string, so the one before is the default of 66 lines.
  EXPECT_EQ(job.listing.form_lines, 66);
}

}  // namespace
}  // namespace zep
