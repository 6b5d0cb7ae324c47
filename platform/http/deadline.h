#pragma once

#include <chrono>

namespace plv::http::detail {

// The time one exchange has left, kept on its engine's loop. The clock stops while the exchange
// waits for memory (paused, or held back before it starts) and runs on from where it stopped.
class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  Deadline(Clock::duration allowed, Clock::time_point now) : due_(now + allowed) {}

  [[nodiscard]] bool stopped() const { return stopped_; }
  // When the time runs out, while the clock runs.
  [[nodiscard]] Clock::time_point due() const { return due_; }
  [[nodiscard]] Clock::duration left(Clock::time_point now) const {
    return stopped_ ? left_ : due_ - now;
  }

  void stop(Clock::time_point now) {
    if (stopped_) return;
    left_ = due_ - now;
    stopped_ = true;
  }
  void restart(Clock::time_point now) {
    if (!stopped_) return;
    due_ = now + left_;
    stopped_ = false;
  }

 private:
  Clock::time_point due_;
  Clock::duration left_{};
  bool stopped_ = false;
};

}  // namespace plv::http::detail
