#ifndef ZEP_PLATFORM_STAGE_RING_H_
#define ZEP_PLATFORM_STAGE_RING_H_

// The hand-over between the stages of the listing, each on a thread of
// its own: a ring of slots that passes through the stages in turn, every
// slot in the same order. The first stage (the producer) fills a slot,
// each stage after it works on it and passes it on, and the last (the
// consumer) gives it back to be filled again. The slots hold what the
// stages make of them; the ring numbers them (slot n is the stages'
// n % slots()) and says when each stage may touch which.
//
// A stage sleeps only when it can do nothing, and its wake-up costs the
// stage before it a system call: a stage is woken by the first slot
// passed to it, the producer once half the ring is free again, so that a
// fast producer fills several slots a wake-up.
//
// Any stage may stop the ring, with the first failure, which sticks:
// every wait of every stage then returns at once. The producer may
// instead finish it: the stages after it take the slots filled, and then
// see the end and the status it was finished with.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "util/status.h"

namespace zep::os {

class StageRing {
 public:
  // Called every few milliseconds while a stage waits with it: how a
  // stage that waits makes another's blocking call return once it should.
  using Nudge = std::function<void()>;

  // `stages` of two or more: the producer, those between, the consumer.
  explicit StageRing(std::size_t slots, std::size_t stages = 2);
  StageRing(const StageRing&) = delete;
  StageRing& operator=(const StageRing&) = delete;

  std::size_t slots() const { return slots_; }

  // The producer: waits until the next slot to fill is free, with `held`
  // slots after it already in its hands; false once stopped.
  bool wait_free(std::size_t held = 0, const Nudge& nudge = {});
  // The next slot is filled: its number, and it passes on.
  std::uint64_t fill() { return pass(0); }
  // No slot is filled after those so far; the stages after see `status`
  // once they have taken them.
  void finish(Status status = {});
  // Waits until the consumer has given back every slot filled; the ring's
  // status.
  Status wait_empty(const Nudge& nudge = {});

  // A stage after the producer: waits for its next slot, its number in
  // *slot; false when there is none to come (finished or stopped:
  // status() says).
  bool wait_passed(std::size_t stage, std::uint64_t* slot);
  // The stage is done with its slot: on to the next stage, or, from the
  // consumer, back to the producer.
  std::uint64_t pass(std::size_t stage);

  // The consumer's wait and pass.
  bool wait_filled(std::uint64_t* slot) { return wait_passed(last_, slot); }
  void give_back() { pass(last_); }
  // Gives the slot back and stops the ring with `failure` in one step: no
  // stage sees every slot given back and the ring still running between
  // the two.
  void give_back_and_stop(Status failure);

  // No stage moves any further; the first failure sticks.
  void stop(Status failure = {});
  // The stop's first failure, or the finish's status.
  Status status() const;

  // The slots filled and not given back, [first, end): after a stop, what
  // the consumer did not take.
  std::uint64_t first_held() const;
  std::uint64_t end_filled() const;

 private:
  // A stage's turn on the ring.
  struct Stage {
    std::uint64_t done = 0;  // slots it has passed on
    bool asleep = false;
    std::condition_variable woken;
  };
  template <typename Done>
  void wait(std::unique_lock<std::mutex>& lock, Stage& stage,
            const Nudge& nudge, Done done);
  bool producer_may_wake() const;
  // Sets `flag` (finished_ or stopped_) and the first failure, and wakes
  // the stages from `first_woken` on.
  void end(bool& flag, Status status, std::size_t first_woken);

  const std::size_t slots_;
  const std::size_t last_;
  mutable std::mutex mutex_;
  std::unique_ptr<Stage[]> stages_;
  bool finished_ = false;
  bool stopped_ = false;
  Status status_;
  // At how many slots in use the producer, asleep, wakes.
  std::uint64_t producer_wakes_at_ = 0;
};

}  // namespace zep::os

#endif  // ZEP_PLATFORM_STAGE_RING_H_
