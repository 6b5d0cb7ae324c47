/*
 * Tracks bodies paused while the memory budget is over, with the bytes each holds and a callback
 * that resumes it. At most one body at a time passes and keeps growing. The others wait until the
 * budget reports free memory, or until the passing body ends; then the largest waiting body is
 * resumed and passes next.
 */
#include "platform/http/paused_bodies.h"

#include <utility>

namespace plv::http::detail {

std::shared_ptr<PausedBodies> PausedBodies::make(memory::Budget& budget) {
  return std::shared_ptr<PausedBodies>(new PausedBodies(budget));
}

bool PausedBodies::pause_or_pass(Id id, std::size_t held, std::function<void()> resume) {
  {
    const std::lock_guard lock(mutex_);
    if (pass_ == id) return true;
    // When no body is passing, a body passes instead of pausing if the paused total would reach
    // the limit with it. For example, with a limit of 100 and 70 paused, a body holding 30 passes.
    if (!pass_ && paused_bytes_ + held >= budget_.limit()) {
      pass_ = id;
      return true;
    }
    const auto [place, added] = paused_.try_emplace(id, Paused{held, std::move(resume)});
    // Pausing the same id again returns false and registers no second wake-up.
    if (!added) return false;
    paused_bytes_ += held;
  }
  budget_.when_free([weak = weak_from_this(), id] {
    if (const auto self = weak.lock()) self->wake(id);
  });
  return false;
}

void PausedBodies::wake(Id id) {
  std::function<void()> resume;
  {
    const std::lock_guard lock(mutex_);
    const auto found = paused_.find(id);
    if (found == paused_.end()) return;
    resume = std::move(found->second.resume);
    paused_bytes_ -= found->second.held;
    paused_.erase(found);
  }
  // The resume callback runs after the lock is released, both here and in ended.
  resume();
}

void PausedBodies::ended(Id id) {
  std::function<void()> resume;
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = paused_.find(id); found != paused_.end()) {
      paused_bytes_ -= found->second.held;
      paused_.erase(found);
    }
    if (pass_ != id) return;
    pass_.reset();
    if (paused_.empty() || paused_bytes_ < budget_.limit()) return;
    auto largest = paused_.begin();
    for (auto it = paused_.begin(); it != paused_.end(); ++it) {
      if (it->second.held > largest->second.held) largest = it;
    }
    pass_ = largest->first;
    resume = std::move(largest->second.resume);
    paused_bytes_ -= largest->second.held;
    paused_.erase(largest);
  }
  resume();
}

std::size_t PausedBodies::paused_bytes() const {
  const std::lock_guard lock(mutex_);
  return paused_bytes_;
}

}  // namespace plv::http::detail
