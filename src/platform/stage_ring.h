#ifndef ZEP_PLATFORM_STAGE_RING_H_
#define ZEP_PLATFORM_STAGE_RING_H_

// The hand-over between two stages of the listing, each on a thread of
// its own: a ring of slots that one side (the producer) fills in turn and
// the other (the consumer) takes in the same order. The slots hold what
// the stages make of them; the ring numbers them (slot n is the stage's
// n % slots()) and says when each side may touch which.
//
// A side sleeps only when it can do nothing, and its wake-up costs the
// other side a system call: the consumer is woken by the first slot
// filled, the producer once half the ring is free again, so that a fast
// producer fills several slots a wake-up.
//
// Either side may stop the ring, with the first failure, which sticks:
// every wait on both sides then returns at once. The producer may instead
// finish it: the consumer takes the slots filled, and then sees the end
// and the status it was finished with.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "util/status.h"

namespace zep::os {

class StageRing {
 public:
  // Called every few milliseconds while a side waits with it: how a side
  // that waits makes the other's blocking call return once it should.
  using Nudge = std::function<void()>;

  explicit StageRing(std::size_t slots);
  StageRing(const StageRing&) = delete;
  StageRing& operator=(const StageRing&) = delete;

  std::size_t slots() const { return slots_; }

  // The producer: waits until the next slot to fill is free, with `held`
  // slots after the last filled already in its hands; false once stopped.
  bool wait_free(std::size_t held = 0, const Nudge& nudge = {});
  // The next slot is filled: its number, and then the consumer's.
  std::uint64_t fill();
  // No slot is filled after those so far; the consumer sees `status` once
  // it has taken them.
  void finish(Status status = {});
  // Waits until the consumer has given back every slot filled; the ring's
  // status.
  Status wait_empty(const Nudge& nudge = {});

  // The consumer: waits for the next slot filled, its number in *slot;
  // false when there is none to come (finished or stopped: status() says).
  bool wait_filled(std::uint64_t* slot);
  // The consumer is done with the slot it took: the producer may fill it.
  void give_back();

  // Neither side moves any further; the first failure sticks.
  void stop(Status failure = {});
  // The stop's first failure, or the finish's status.
  Status status() const;
  bool stopped() const;

  // The slots filled and not given back, [first, end): after a stop, what
  // the consumer did not take.
  std::uint64_t first_held() const;
  std::uint64_t end_filled() const;

 private:
  template <typename Done>
  void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
            const Nudge& nudge, Done done);
  void wake_producer(std::unique_lock<std::mutex>& lock);

  const std::size_t slots_;
  mutable std::mutex mutex_;
  std::condition_variable producer_woken_;
  std::condition_variable consumer_woken_;
  std::uint64_t filled_ = 0;      // slots filled so far, in turn
  std::uint64_t given_back_ = 0;  // of them, those the consumer is done with
  bool finished_ = false;
  bool stopped_ = false;
  Status status_;
  // Who sleeps, and at how many slots in use the producer wakes.
  bool producer_asleep_ = false;
  bool consumer_asleep_ = false;
  std::uint64_t producer_wakes_at_ = 0;
};

}  // namespace zep::os

#endif  // ZEP_PLATFORM_STAGE_RING_H_
