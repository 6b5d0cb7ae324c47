#include "platform/memory/budget.h"

#include <utility>

namespace plv::memory {

namespace {

// What the process lets its calls hold at once. Beside it the process needs its code, its
// libraries' buffers and what the calls being decoded hold on each loop (up to four at once,
// each a body, its records and its answer), which keeps the whole within half a gigabyte.
constexpr std::size_t PROCESS_LIMIT = std::size_t{128} << 20;

}  // namespace

Budget& Budget::process() {
  static Budget budget(PROCESS_LIMIT);
  return budget;
}

std::size_t Budget::held() const {
  const std::lock_guard lock(mutex_);
  return held_;
}

bool Budget::over() const {
  const std::lock_guard lock(mutex_);
  return held_ >= limit_;
}

void Budget::take(std::size_t bytes) {
  const std::lock_guard lock(mutex_);
  held_ += bytes;
}

void Budget::give_back(std::size_t bytes) {
  std::vector<std::function<void()>> freed;
  {
    const std::lock_guard lock(mutex_);
    held_ -= bytes < held_ ? bytes : held_;
    if (held_ < limit_) freed.swap(waiting_);
  }
  for (auto& free : freed) free();
}

void Budget::when_free(std::function<void()> free) {
  {
    const std::lock_guard lock(mutex_);
    if (held_ >= limit_) {
      waiting_.push_back(std::move(free));
      return;
    }
  }
  free();
}

void Charge::add(std::size_t bytes) {
  if (budget_ == nullptr || bytes == 0) return;
  budget_->take(bytes);
  bytes_ += bytes;
}

void Charge::end() {
  if (budget_ == nullptr || bytes_ == 0) return;
  const std::size_t bytes = bytes_;
  bytes_ = 0;
  budget_->give_back(bytes);
}

}  // namespace plv::memory
