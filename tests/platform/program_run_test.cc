#include "platform/program_run-posix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zep {
namespace {

struct RunCase {
  const char* name;
  std::string script;          // for /bin/sh -c
  int cpu_seconds;
  bool refuse_output;          // `take` says no to the first piece
  bool cancel;                 // `cancelled` says yes from the start
  std::size_t output;          // bytes taken
  std::size_t errors;          // bytes of standard error kept
  const char* ending;           // how it ended, in words
  bool out_of_cpu;
};

// However a program writes, fails, loops or is stopped, the run ends and
// says how: standard error is read beside the output (a program filling
// it never waits on us), and kept only up to its bound.
TEST(ProgramRunTest, EveryRunEndsAndSaysHow) {
  const RunCase cases[] = {
      {"output_errors_and_status", "printf abc; printf err >&2; exit 3", 60,
       false, false, 3, 3, "sh exited with status 3", false},
      {"much_of_both",
       "head -c 1000000 /dev/zero >&2; head -c 1000000 /dev/zero", 60, false,
       false, 1000000, kMostErrors, "sh exited with status 0", false},
      {"output_refused", "yes", 60, true, false, 0, 0,
       "sh was killed by signal 9", false},
      {"cancelled", "exec sleep 600", 60, false, true, 0, 0,
       "sh was killed by signal 9", false},
      {"a_loop_past_its_cpu", "while :; do :; done", 1, false, false, 0, 0,
       "sh was killed by signal 24", true},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramLimits limits;
    limits.cpu_seconds = c.cpu_seconds;
    std::size_t taken = 0;
    ProgramRun run;
    ASSERT_TRUE(run_program({"/bin/sh", "-c", c.script}, limits,
                            [&](std::string_view bytes) {
                              if (c.refuse_output)
                                return false;
                              taken += bytes.size();
                              return true;
                            },
                            [&] { return c.cancel; }, &run)
                    .ok());
    EXPECT_EQ(taken, c.output);
    EXPECT_EQ(run.errors.size(), c.errors);
    EXPECT_EQ(run.cancelled, c.cancel);
    EXPECT_EQ(run.output_refused, c.refuse_output);
    EXPECT_NE(run.ending.find(c.ending), std::string::npos) << run.ending;
    EXPECT_EQ(run.out_of_cpu, c.out_of_cpu);
    EXPECT_EQ(run.exited_cleanly,
              run.ending.ends_with(" exited with status 0"));
    EXPECT_EQ(run.killed, run.ending.find(" killed ") != std::string::npos);
  }
}

TEST(ProgramRunTest, AProgramThatCannotStartIsAnError) {
  ProgramRun run;
  const Status started = run_program(
      {"/nonexistent/pdftoppm"}, {}, [](std::string_view) { return true; },
      [] { return false; }, &run);
  ASSERT_FALSE(started.ok());
  EXPECT_NE(started.message().find("/nonexistent/pdftoppm"), std::string::npos)
      << started.message();
}

// A helper installed beside the program is found there, by its own
// directory: the tests' program finds itself, and nothing that is not.
TEST(ProgramRunTest, AHelperBesideTheProgramIsFound) {
  const std::string self = find_beside_program("zep_unit_tests");
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(self.front(), '/');
  EXPECT_TRUE(self.ends_with("/zep_unit_tests"));
  EXPECT_EQ(find_beside_program("no-such-helper"), "");
}

// Each output file is new, named as asked; a directory that is not there
// is named in the failure.
TEST(ProgramRunTest, OutputFilesAreNewAndNamedAsAsked) {
  const std::string dir = ::testing::TempDir();
  std::string first, second;
  ASSERT_TRUE(make_output_file(dir, "zep-test-", ".pdf", &first).ok());
  ASSERT_TRUE(make_output_file(dir, "zep-test-", ".pdf", &second).ok());
  EXPECT_NE(first, second);
  for (const std::string& path : {first, second}) {
    EXPECT_TRUE(path.ends_with(".pdf")) << path;
    EXPECT_NE(path.find("/zep-test-"), std::string::npos) << path;
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    std::filesystem::remove(path);
  }
  std::string none;
  const Status missing =
      make_output_file(dir + "/no-such-dir", "zep-test-", ".pdf", &none);
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.message().find("no-such-dir"), std::string::npos);
}

}  // namespace
}  // namespace zep
