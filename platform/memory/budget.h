#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace plv::memory {

// A count of the bytes that calls hold (response bodies arriving, answers not yet written), set
// against one limit for the whole process. Taking bytes never fails: a part that holds bytes
// looks at over() and, past the limit, stops taking more (a transfer pauses, no new call starts)
// until when_free() calls it back. So memory stays near the limit whatever the tracker sends or
// the peer fails to read, while every part that already holds bytes can still finish.
//
// Safe from any thread. Callbacks run on the thread that gave bytes back, with no lock held:
// they must only hand work on (post to their own loop), never run it there.
class Budget {
 public:
  explicit Budget(std::size_t limit) : limit_(limit) {}
  Budget(const Budget&) = delete;
  Budget& operator=(const Budget&) = delete;

  // The process's one budget.
  [[nodiscard]] static Budget& process();

  [[nodiscard]] std::size_t limit() const { return limit_; }
  [[nodiscard]] std::size_t held() const;
  // Whether the bytes held have reached the limit.
  [[nodiscard]] bool over() const;

  void take(std::size_t bytes);
  void give_back(std::size_t bytes);

  // Calls `free` once the bytes held are below the limit: at once (on this thread) when they are
  // already, otherwise from the give_back() that brings them below it.
  void when_free(std::function<void()> free);

 private:
  const std::size_t limit_;
  mutable std::mutex mutex_;
  std::size_t held_ = 0;
  std::vector<std::function<void()>> waiting_;
};

// Bytes held against a budget, given back when the charge ends or is destroyed. Move-only.
class Charge {
 public:
  Charge() = default;
  explicit Charge(Budget& budget) : budget_(&budget) {}
  ~Charge() { end(); }
  Charge(Charge&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) {
    other.bytes_ = 0;
  }
  Charge& operator=(Charge&& other) noexcept {
    if (this != &other) {
      end();
      budget_ = other.budget_;
      bytes_ = other.bytes_;
      other.bytes_ = 0;
    }
    return *this;
  }
  Charge(const Charge&) = delete;
  Charge& operator=(const Charge&) = delete;

  void add(std::size_t bytes);
  // Gives back what is held; the charge can be added to again.
  void end();
  [[nodiscard]] std::size_t bytes() const { return bytes_; }
  [[nodiscard]] Budget* budget() const { return budget_; }

 private:
  Budget* budget_ = nullptr;
  std::size_t bytes_ = 0;
};

}  // namespace plv::memory
