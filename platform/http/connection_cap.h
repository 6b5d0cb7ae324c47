#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace plv::http::detail {

// The connections one client may hold open at once, shared by its engines (one per event loop):
// an engine holds a slot for every connection it has open, idle ones included, and for every
// transfer it runs. An engine that needs a slot when none is free waits for one in turn; the
// engine holding the most is then asked to give one back (it closes an idle connection, or the
// connection of its next transfer to end), so that a loop never waits on another's idle
// connections and the slots spread over the loops that use them.
//
// Safe from any thread. The callbacks run with no lock held, on whatever thread gave the slot
// back or asked; they must only hand work on to their own engine.
class ConnectionCap {
 public:
  using Member = std::uint64_t;

  explicit ConnectionCap(std::size_t total) : total_(total) {}
  ConnectionCap(const ConnectionCap&) = delete;
  ConnectionCap& operator=(const ConnectionCap&) = delete;

  // `granted`: a slot the member waited for is now its own. `give_one`: another member waits;
  // give a slot back when you can.
  [[nodiscard]] Member join(std::function<void()> granted, std::function<void()> give_one);
  // Gives back every slot the member holds, and stops its waiting.
  void leave(Member member);

  // One slot at once, when one is free and no one waits for it.
  [[nodiscard]] bool try_take(Member member);
  // Waits for one slot: `granted` is called once it is handed over. One wait at a time.
  void wait(Member member);
  void give_back(Member member);

  [[nodiscard]] std::size_t total() const { return total_; }
  [[nodiscard]] std::size_t held(Member member) const;

 private:
  struct Holder {
    std::function<void()> granted;
    std::function<void()> give_one;
    std::size_t held = 0;
    std::size_t asked = 0;  // slots it was asked to give back and has not yet
    bool waiting = false;
  };

  // Under the lock: the member to ask for a slot on behalf of `waiter`, if one holds more.
  std::function<void()>* pick_giver(Member waiter);

  const std::size_t total_;
  mutable std::mutex mutex_;
  std::size_t taken_ = 0;
  Member last_ = 0;
  std::unordered_map<Member, Holder> holders_;
  std::deque<Member> waiting_;
};

}  // namespace plv::http::detail
