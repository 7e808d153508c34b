#include "platform/helper_thread.h"

namespace zep::os {

// DOS runs one program on one thread: the listing does the work itself.
std::unique_ptr<HelperThread> start_helper_thread(std::function<void()>) {
  return nullptr;
}

unsigned usable_cores() { return 1; }

}  // namespace zep::os
