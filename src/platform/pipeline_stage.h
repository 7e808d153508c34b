#ifndef ZEP_PLATFORM_PIPELINE_STAGE_H_
#define ZEP_PLATFORM_PIPELINE_STAGE_H_

// A stage of the listing's pipeline on a helper thread: its body, which
// holds the stage's own work alone, and the rings it works on (StageRing),
// which carry the blocks, the stop and the first failure between it and
// the stages before and after it. Whether a stage gets a thread at all is
// decided by stage_threads(); where none can be had, start() says so and
// the caller does the work on its own thread.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/helper_thread.h"
#include "platform/stage_ring.h"

namespace zep::os {

class PipelineStage {
 public:
  // The rings outlive the stage.
  explicit PipelineStage(std::vector<StageRing*> rings)
      : rings_(std::move(rings)) {}
  // As stop().
  ~PipelineStage();
  PipelineStage(const PipelineStage&) = delete;
  PipelineStage& operator=(const PipelineStage&) = delete;

  // Runs `body` on a helper thread; false where none can be had.
  bool start(std::function<void()> body);
  // Makes the body's blocking call, if it is in one, return now.
  void interrupt();
  // Stops the rings and waits until the body has returned, nudging it the
  // while, as a wait on a ring does.
  void stop(const StageRing::Nudge& nudge = {});

 private:
  const std::vector<StageRing*> rings_;
  std::mutex mutex_;
  std::condition_variable returned_;
  bool running_ = false;
  std::unique_ptr<HelperThread> thread_;
};

}  // namespace zep::os

#endif  // ZEP_PLATFORM_PIPELINE_STAGE_H_
