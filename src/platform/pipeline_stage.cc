/*
 * Runs a body on a helper thread and ends it: stop() stops the rings, nudges while running_ holds,
 * then joins.
 */
#include "platform/pipeline_stage.h"

#include <chrono>
#include <utility>

namespace zep::os {

PipelineStage::~PipelineStage() { stop(); }

bool PipelineStage::start(std::function<void()> body) {
  // Set before the thread exists, or a body that returns at once could have its false overwritten.
  running_ = true;
  thread_ = start_helper_thread([this, body = std::move(body)] {
    body();
    {
      std::lock_guard lock(mutex_);
      running_ = false;
    }
    returned_.notify_all();
  });
  if (thread_ == nullptr)
    running_ = false;
  return thread_ != nullptr;
}

void PipelineStage::interrupt() {
  if (thread_)
    thread_->interrupt();
}

void PipelineStage::stop(const StageRing::Nudge& nudge) {
  for (StageRing* ring : rings_)
    ring->stop();
  if (nudge) {
    std::unique_lock lock(mutex_);
    while (running_) {
      // Repeated every 20 ms, as one nudge may come too early.
      nudge();
      returned_.wait_for(lock, std::chrono::milliseconds(20));
    }
  }
  thread_.reset();  // joins
}

}  // namespace zep::os
