#include "platform/stage_ring.h"

#include <algorithm>
#include <chrono>

namespace zep::os {
namespace {

// How often a side that waits with a nudge gives it.
constexpr auto kNudgeEvery = std::chrono::milliseconds(20);

}  // namespace

StageRing::StageRing(std::size_t slots) : slots_(std::max<std::size_t>(slots, 1)) {}

// A nudge is given until the wait is over: one given a moment before the
// other side blocks is lost.
template <typename Done>
void StageRing::wait(std::unique_lock<std::mutex>& lock,
                     std::condition_variable& cv, const Nudge& nudge,
                     Done done) {
  if (!nudge) {
    cv.wait(lock, done);
    return;
  }
  while (!done()) {
    nudge();
    cv.wait_for(lock, kNudgeEvery);
  }
}

bool StageRing::wait_free(std::size_t held, const Nudge& nudge) {
  std::unique_lock lock(mutex_);
  const std::uint64_t most = held + 1 >= slots_ ? 0 : slots_ - 1 - held;
  auto free = [&] { return stopped_ || filled_ - given_back_ <= most; };
  if (!free()) {
    producer_asleep_ = true;
    producer_wakes_at_ = std::min<std::uint64_t>(most, slots_ / 2);
    wait(lock, producer_woken_, nudge, free);
    producer_asleep_ = false;
  }
  return !stopped_;
}

std::uint64_t StageRing::fill() {
  std::unique_lock lock(mutex_);
  const std::uint64_t slot = filled_++;
  const bool wake = consumer_asleep_;
  lock.unlock();
  if (wake)
    consumer_woken_.notify_one();
  return slot;
}

void StageRing::finish(Status status) {
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
    if (status_.ok())
      status_ = std::move(status);
  }
  consumer_woken_.notify_all();
}

Status StageRing::wait_empty(const Nudge& nudge) {
  std::unique_lock lock(mutex_);
  auto empty = [&] { return stopped_ || filled_ == given_back_; };
  if (!empty()) {
    producer_asleep_ = true;
    producer_wakes_at_ = 0;
    wait(lock, producer_woken_, nudge, empty);
    producer_asleep_ = false;
  }
  return status_;
}

bool StageRing::wait_filled(std::uint64_t* slot) {
  std::unique_lock lock(mutex_);
  auto ready = [&] { return stopped_ || finished_ || filled_ > given_back_; };
  if (!ready()) {
    consumer_asleep_ = true;
    consumer_woken_.wait(lock, ready);
    consumer_asleep_ = false;
  }
  *slot = given_back_;
  return !stopped_ && filled_ > given_back_;
}

void StageRing::give_back() {
  std::unique_lock lock(mutex_);
  ++given_back_;
  wake_producer(lock);
}

void StageRing::wake_producer(std::unique_lock<std::mutex>& lock) {
  const bool wake =
      producer_asleep_ && filled_ - given_back_ <= producer_wakes_at_;
  lock.unlock();
  if (wake)
    producer_woken_.notify_one();
}

void StageRing::stop(Status failure) {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    if (status_.ok())
      status_ = std::move(failure);
  }
  producer_woken_.notify_all();
  consumer_woken_.notify_all();
}

Status StageRing::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

bool StageRing::stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

std::uint64_t StageRing::first_held() const {
  std::lock_guard lock(mutex_);
  return given_back_;
}

std::uint64_t StageRing::end_filled() const {
  std::lock_guard lock(mutex_);
  return filled_;
}

}  // namespace zep::os
