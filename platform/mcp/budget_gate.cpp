#include "platform/mcp/budget_gate.h"

#include <asio/post.hpp>
#include <mutex>
#include <utility>

namespace plv::mcp {

struct BudgetGate::Shared : std::enable_shared_from_this<Shared> {
  Shared(asio::any_io_executor executor, std::function<void()> wake)
      : executor(std::move(executor)), wake(std::move(wake)) {}

  // From the budget, on any thread.
  void freed() {
    const std::lock_guard lock(mutex);
    armed = false;
    if (!live) return;
    asio::post(executor, [self = shared_from_this()] { self->deliver(); });
  }

  // On the loop, where the gate is also dropped: once it is, nothing is woken.
  void deliver() {
    {
      const std::lock_guard lock(mutex);
      if (!live) return;
    }
    wake();
  }

  std::mutex mutex;
  bool live = true;
  bool armed = false;  // a call back from the budget is awaited
  asio::any_io_executor executor;
  std::function<void()> wake;
};

BudgetGate::BudgetGate(memory::Budget& budget, asio::any_io_executor executor,
                       std::function<void()> wake)
    : budget_(budget), shared_(std::make_shared<Shared>(std::move(executor), std::move(wake))) {}

BudgetGate::~BudgetGate() {
  const std::lock_guard lock(shared_->mutex);
  shared_->live = false;
}

bool BudgetGate::has_room() {
  if (!budget_.over()) return true;
  {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->armed) return false;
    shared_->armed = true;
  }
  // Called at once, and the wake posted, should the budget have room again by now.
  budget_.when_free([shared = shared_] { shared->freed(); });
  return false;
}

}  // namespace plv::mcp
