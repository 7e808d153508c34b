/*
 * Moves numbered slots from stage to stage by one count per stage, all read and changed under one
 * mutex. A stage may go on while its count is behind that of the stage before it, the producer
 * while it is not too far ahead of the last stage. A waiting stage marks itself asleep, so that
 * pass() signals only a sleeper, while finishing and stopping set a flag that the waits test.
 */
#include "platform/stage_ring.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace zep::os {
namespace {

// How often a stage that waits with a nudge gives it.
constexpr auto kNudgeEvery = std::chrono::milliseconds(20);

}  // namespace

StageRing::StageRing(std::size_t slots, std::size_t stages)
    : slots_(std::max<std::size_t>(slots, 1)),
      last_(std::max<std::size_t>(stages, 2) - 1),
      stages_(std::make_unique<Stage[]>(last_ + 1)) {}

// A nudge is given until the wait is over: one given a moment before the
// other stage blocks is lost.
template <typename Done>
void StageRing::wait(std::unique_lock<std::mutex>& lock, Stage& stage,
                     const Nudge& nudge, Done done) {
  if (done())
    return;
  stage.asleep = true;
  if (!nudge) {
    stage.woken.wait(lock, done);
  } else {
    while (!done()) {
      // Runs with the ring's mutex held, so a nudge must not call back into the ring.
      nudge();
      stage.woken.wait_for(lock, kNudgeEvery);
    }
  }
  stage.asleep = false;
}

bool StageRing::wait_free(std::size_t held, const Nudge& nudge) {
  std::unique_lock lock(mutex_);
  // With 8 slots and 2 held, at most 5 may be in use. The test keeps the unsigned subtraction from
  // wrapping when `held` takes up the ring.
  const std::uint64_t most = held + 1 >= slots_ ? 0 : slots_ - 1 - held;
  producer_wakes_at_ = std::min<std::uint64_t>(most, slots_ / 2);
  wait(lock, stages_[0], nudge, [&] {
    return stopped_ || stages_[0].done - stages_[last_].done <= most;
  });
  return !stopped_;
}

void StageRing::finish(Status status) { end(finished_, std::move(status), 1); }

Status StageRing::wait_empty(const Nudge& nudge) {
  std::unique_lock lock(mutex_);
  // Only the last give-back is to wake the producer here.
  producer_wakes_at_ = 0;
  wait(lock, stages_[0], nudge,
       [&] { return stopped_ || stages_[0].done == stages_[last_].done; });
  return status_;
}

bool StageRing::wait_passed(std::size_t stage, std::uint64_t* slot) {
  std::unique_lock lock(mutex_);
  Stage& self = stages_[stage];
  const Stage& before = stages_[stage - 1];
  auto has_slot = [&] { return self.done < before.done; };
  // Finished, and every slot filled has come this far.
  auto over = [&] { return finished_ && self.done == stages_[0].done; };
  // After a finish, a stage that has caught up with a slower one before it still waits: with 5
  // filled and 4 passed to it, slot 4 is yet to come.
  wait(lock, self, {}, [&] { return stopped_ || has_slot() || over(); });
  *slot = self.done;
  return !stopped_ && has_slot();
}

std::uint64_t StageRing::pass(std::size_t stage) {
  std::unique_lock lock(mutex_);
  const std::uint64_t slot = stages_[stage].done++;
  Stage* wake = nullptr;
  if (stage < last_ && stages_[stage + 1].asleep)
    wake = &stages_[stage + 1];
  else if (stage == last_ && producer_may_wake())
    wake = &stages_[0];
  // Unlocked first, so that the woken stage does not run straight into a held mutex.
  lock.unlock();
  if (wake != nullptr)
    wake->woken.notify_one();
  return slot;
}

bool StageRing::producer_may_wake() const {
  return stages_[0].asleep &&
         stages_[0].done - stages_[last_].done <= producer_wakes_at_;
}

void StageRing::stop(Status failure) { end(stopped_, std::move(failure), 0); }

void StageRing::give_back_and_stop(Status failure) {
  {
    std::lock_guard lock(mutex_);
    ++stages_[last_].done;
    stopped_ = true;
    if (status_.ok())
      status_ = std::move(failure);
  }
  for (std::size_t i = 0; i <= last_; ++i)
    stages_[i].woken.notify_all();
}

void StageRing::end(bool& flag, Status status, std::size_t first_woken) {
  {
    std::lock_guard lock(mutex_);
    flag = true;
    // An ok status does not stick: a failure after a plain finish is still recorded.
    if (status_.ok())
      status_ = std::move(status);
  }
  for (std::size_t i = first_woken; i <= last_; ++i)
    stages_[i].woken.notify_all();
}

Status StageRing::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

std::uint64_t StageRing::first_held() const {
  std::lock_guard lock(mutex_);
  return stages_[last_].done;
}

std::uint64_t StageRing::end_filled() const {
  std::lock_guard lock(mutex_);
  return stages_[0].done;
}

}  // namespace zep::os
