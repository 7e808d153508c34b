#ifndef ZEP_PLATFORM_PIPELINE_STAGE_H_
#define ZEP_PLATFORM_PIPELINE_STAGE_H_

// A stage of the listing's pipeline on a helper thread: its body, and the
// ring between it and the stage on the caller's side. The body holds the
// stage's own work alone; the ring carries the blocks, the stop and the
// first failure. Whether a stage gets a thread at all is decided by
// stage_threads(); where none can be had, start() says so and the caller
// does the work on its own thread.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/helper_thread.h"
#include "platform/stage_ring.h"

namespace zep::os {

class PipelineStage {
 public:
  explicit PipelineStage(std::size_t slots) : ring_(slots) {}
  // Stops the ring and waits for the body to return.
  ~PipelineStage();
  PipelineStage(const PipelineStage&) = delete;
  PipelineStage& operator=(const PipelineStage&) = delete;

  StageRing& ring() { return ring_; }

  // Runs `body` on a helper thread; false where none can be had.
  bool start(std::function<void()> body);
  // Makes the body's blocking call, if it is in one, return now.
  void interrupt();
  // Stops the ring and waits until the body has returned, nudging it the
  // while, as a wait on the ring does.
  void stop(const StageRing::Nudge& nudge = {});

 private:
  StageRing ring_;
  std::mutex mutex_;
  std::condition_variable returned_;
  bool running_ = false;
  std::unique_ptr<HelperThread> thread_;  // last: joined before the rest goes
};

}  // namespace zep::os

#endif  // ZEP_PLATFORM_PIPELINE_STAGE_H_
