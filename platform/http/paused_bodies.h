#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/memory/budget.h"

namespace plv::http::detail {

// The transfers of one client that stopped reading their bodies because the memory budget is
// over. Each is resumed once the budget has room again. Should the bodies they hold come to the
// whole budget, nothing else could free it: then one of them (the one holding the most) may read
// on past the limit until it ends, so that at most one body grows beyond the budget at a time.
//
// Safe from any thread. `resume` callbacks run with no lock held on whatever thread freed
// memory; they must only hand work on to their own engine.
class PausedBodies : public std::enable_shared_from_this<PausedBodies> {
 public:
  using Id = std::uint64_t;

  [[nodiscard]] static std::shared_ptr<PausedBodies> make(memory::Budget& budget);
  PausedBodies(const PausedBodies&) = delete;
  PausedBodies& operator=(const PausedBodies&) = delete;

  [[nodiscard]] memory::Budget& budget() const { return budget_; }
  // A new transfer's id, unique among the client's engines.
  [[nodiscard]] Id next_id() { return last_id_.fetch_add(1, std::memory_order_relaxed) + 1; }

  // A transfer holding `held` body bytes found the budget over. True: it may read on (it holds the
  // pass, or takes it now). False: it pauses, and `resume` is called once when it may go on.
  [[nodiscard]] bool pause_or_pass(Id id, std::size_t held, std::function<void()> resume);
  // The transfer ended (or was resumed by its engine for another reason): it leaves the paused
  // ones and gives up the pass, which goes on to another if they still hold the whole budget.
  void ended(Id id);

  [[nodiscard]] std::size_t paused_bytes() const;

 private:
  struct Paused {
    std::size_t held;
    std::function<void()> resume;
  };
  explicit PausedBodies(memory::Budget& budget) : budget_(budget) {}
  void wake(Id id);

  memory::Budget& budget_;
  std::atomic<Id> last_id_{0};
  mutable std::mutex mutex_;
  std::unordered_map<Id, Paused> paused_;
  std::size_t paused_bytes_ = 0;
  std::optional<Id> pass_;
};

}  // namespace plv::http::detail
