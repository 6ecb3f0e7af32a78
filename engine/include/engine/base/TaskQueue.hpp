#pragma once
// A thread-safe queue of tasks that the main loop runs on the main thread at the
// start of each frame. post() may be called from any thread.
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class TaskQueue {
  public:
    void post(std::function<void()> task);
    // Runs the tasks posted before this call, in posting order (main thread only).
    // Tasks posted while running wait for the next call.
    void runPending();
    size_t pending() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

}  // namespace eng
