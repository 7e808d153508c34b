#include "platform/stage_ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/pipeline_stage.h"

namespace zep::os {
namespace {

struct Received {
  std::vector<std::uint64_t> values;
  Status status;
};

// The consumer's side: every slot's value, in the order taken, then the
// ring's status.
Received take_all(StageRing& ring, const std::vector<std::uint64_t>& slots) {
  Received got;
  std::uint64_t slot = 0;
  while (ring.wait_filled(&slot)) {
    got.values.push_back(slots[slot % slots.size()]);
    ring.give_back();
  }
  got.status = ring.status();
  return got;
}

struct FlowCase {
  const char* name;
  std::size_t slots;
  std::size_t stages;
  std::uint64_t count;
  Status end;
};

// A producer on a stage of its own fills far more slots than the ring
// has, as fast as it can, and a stage between, when there is one, works
// on each: the consumer takes each exactly once, in order, as worked on,
// and then the status the producer finished with, a failure after all
// that came before it.
TEST(StageRing, EverySlotArrivesOnceInOrderThenTheEnd) {
  const FlowCase cases[] = {
      {"one_slot", 1, 2, 2000, Status()},
      {"two_slots", 2, 2, 5000, Status()},
      {"four_slots_failure", 4, 2, 5000, Status::error("read failed")},
      {"nothing_filled", 3, 2, 0, Status::error("empty")},
      {"a_stage_between", 2, 3, 5000, Status()},
      {"a_stage_between_failure", 3, 3, 3000, Status::error("cut short")},
  };
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.name);
    StageRing ring(c.slots, c.stages);
    PipelineStage stage({&ring});
    PipelineStage between({&ring});
    std::vector<std::uint64_t> slots(ring.slots());
    if (c.stages == 3) {
      ASSERT_TRUE(between.start([&] {
        std::uint64_t slot = 0;
        while (ring.wait_passed(1, &slot)) {
          slots[slot % slots.size()] += 1000000;
          ring.pass(1);
        }
      }));
    }
    ASSERT_TRUE(stage.start([&] {
      for (std::uint64_t n = 0; n < c.count; ++n) {
        if (!ring.wait_free())
          return;
        slots[ring.end_filled() % slots.size()] = n;
        ring.fill();
      }
      ring.finish(c.end);
    }));
    const Received got = take_all(ring, slots);
    ASSERT_EQ(got.values.size(), c.count);
    const std::uint64_t worked = c.stages == 3 ? 1000000 : 0;
    for (std::uint64_t n = 0; n < c.count; ++n)
      ASSERT_EQ(got.values[n], n + worked);
    EXPECT_EQ(got.status.message(), c.end.message());
  }
}

// A consumer that fails stops the producer waiting on a full ring; the
// first failure sticks, and the slots it did not take stay counted for
// whoever takes them back.
TEST(StageRing, AStopWakesTheOtherSideAndTheFirstFailureSticks) {
  StageRing ring(2);
  PipelineStage stage({&ring});
  bool producer_saw_stop = false;
  ASSERT_TRUE(stage.start([&] {
    while (ring.wait_free())
      ring.fill();
    producer_saw_stop = true;
  }));
  std::uint64_t slot = 0;
  ASSERT_TRUE(ring.wait_filled(&slot));
  ring.stop(Status::error("write failed"));
  ring.stop(Status::error("later"));
  stage.stop();
  EXPECT_TRUE(producer_saw_stop);
  EXPECT_EQ(ring.status().message(), "write failed");
  EXPECT_FALSE(ring.wait_filled(&slot));
  EXPECT_EQ(ring.first_held(), 0u);
  EXPECT_GE(ring.end_filled(), 1u);
  EXPECT_LE(ring.end_filled(), 2u);
}

// The producer's wait for the consumer to empty the ring returns once
// every slot is given back, or at once with the failure of a stop.
TEST(StageRing, WaitEmptyReturnsOnceAllIsTakenOrStopped) {
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "stopped" : "taken");
    StageRing ring(3);
    PipelineStage stage({&ring});
    std::uint64_t taken = 0;
    ASSERT_TRUE(stage.start([&] {
      std::uint64_t slot = 0;
      while (ring.wait_filled(&slot)) {
        if (fails) {
          ring.stop(Status::error("no paper"));
          return;
        }
        ++taken;
        ring.give_back();
      }
    }));
    for (int i = 0; i < 2; ++i) {
      // The consumer that fails may stop the ring after the first.
      if (!ring.wait_free(1)) {
        EXPECT_TRUE(fails);
        break;
      }
      ring.fill();
    }
    const Status status = ring.wait_empty();
    EXPECT_EQ(status.ok(), !fails);
    EXPECT_EQ(taken, fails ? 0u : 2u);
  }
}

}  // namespace
}  // namespace zep::os
