/*
 * Checks how work is shared among threads for a kind of input and a number of cores, then how
 * those cores are counted. The first test passes the number in, so its plans don't hang on the
 * machine; the second narrows the calling thread's own affinity and must put it back.
 */
#include "platform/stage_threads.h"

#include <sched.h>

#include <gtest/gtest.h>

#include "platform/helper_thread.h"

namespace zep::os {
namespace {

struct PlanCase {
  const char* name;
  InputKind input;
  unsigned cores;
  bool read_ahead;
  std::size_t piece_workers;
  bool block_writer;
  unsigned utf8_checkers;
};

TEST(StageThreads, EachStageHasAThreadOnlyWhereACoreIsFreeForIt) {
  // Streams get no read-ahead or piece workers even at 15 cores; at two cores a decoded file reads
  // ahead and a regular one does not.
  const PlanCase cases[] = {
      {"one_core_file", InputKind::regular_file, 1, false, 0, false, 1},
      {"one_core_pipe", InputKind::stream, 1, false, 0, false, 1},
      {"two_cores_file", InputKind::regular_file, 2, false, 0, true, 2},
      {"two_cores_decoded", InputKind::decoded_file, 2, true, 0, true, 2},
      {"three_cores_file", InputKind::regular_file, 3, true, 0, true, 3},
      {"four_cores_file", InputKind::regular_file, 4, true, 2, true, 4},
      {"four_cores_decoded", InputKind::decoded_file, 4, true, 2, true, 4},
      {"four_cores_pipe", InputKind::stream, 4, false, 0, true, 4},
      {"many_cores_file", InputKind::regular_file, 15, true, 2, true, 15},
      {"many_cores_pipe", InputKind::stream, 15, false, 0, true, 15},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    const StageThreads plan = stage_threads(c.input, c.cores);
    EXPECT_EQ(plan.read_ahead, c.read_ahead);
    EXPECT_EQ(plan.piece_workers, c.piece_workers);
    EXPECT_EQ(plan.block_writer, c.block_writer);
    EXPECT_EQ(plan.utf8_checkers, c.utf8_checkers);
  }
}

// The cores counted are those the process may run on, not the machine's.
TEST(StageThreads, UsableCoresFollowTheAffinity) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  ASSERT_EQ(usable_cores(), static_cast<unsigned>(CPU_COUNT(&all)));
  int first = 0;
  // CPU 0 may be outside the mask, so the one kept is taken from those allowed.
  while (!CPU_ISSET(first, &all))
    ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned cores = usable_cores();
  // Restored before the check, since threads started later would inherit the single core.
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(cores, 1u);
}

}  // namespace
}  // namespace zep::os
