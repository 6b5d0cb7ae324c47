/*
 * Counts connection slots. taken_ is the total held by all members against total_, each Holder
 * tracks its own held and asked counts, and waiting_ is a FIFO in which a member appears at most
 * once. Every change happens under mutex_. The granted and give_one callbacks are collected inside
 * the lock and called after it is released, so a callback may call back into the cap. A slot
 * passed on by give_back goes straight to a waiter without taken_ changing.
 */
#include "platform/http/connection_cap.h"

#include <algorithm>
#include <utility>

namespace plv::http::detail {

ConnectionCap::Member ConnectionCap::join(std::function<void()> granted,
                                          std::function<void()> give_one) {
  const std::lock_guard lock(mutex_);
  // Pre-increment makes the first member 1, so 0 can stand for no membership.
  const Member member = ++last_;
  holders_.emplace(member, Holder{.granted = std::move(granted), .give_one = std::move(give_one)});
  return member;
}

void ConnectionCap::leave(Member member) {
  std::vector<std::function<void()>> grants;
  {
    const std::lock_guard lock(mutex_);
    const auto found = holders_.find(member);
    // An unknown or already-departed member is ignored, so leave may be called twice.
    if (found == holders_.end()) return;
    taken_ -= found->second.held;
    holders_.erase(found);
    std::erase(waiting_, member);
    // What it held goes to those waiting.
    while (taken_ < total_ && !waiting_.empty()) {
      Holder& next = holders_.at(waiting_.front());
      waiting_.pop_front();
      next.waiting = false;
      ++next.held;
      ++taken_;
      grants.push_back(next.granted);
    }
  }
  for (auto& grant : grants) grant();
}

bool ConnectionCap::try_take(Member member) {
  const std::lock_guard lock(mutex_);
  // A free slot is never taken ahead of a member already waiting.
  if (taken_ >= total_ || !waiting_.empty()) return false;
  const auto found = holders_.find(member);
  if (found == holders_.end()) return false;
  ++found->second.held;
  ++taken_;
  return true;
}

void ConnectionCap::wait(Member member) {
  std::function<void()> ask;
  std::function<void()> grant;
  {
    const std::lock_guard lock(mutex_);
    const auto found = holders_.find(member);
    // A member already waiting is ignored, so it never sits in waiting_ twice.
    if (found == holders_.end() || found->second.waiting) return;
    if (taken_ < total_ && waiting_.empty()) {
      ++found->second.held;
      ++taken_;
      grant = found->second.granted;
    } else {
      found->second.waiting = true;
      waiting_.push_back(member);
      // Each wait asks at most one giver.
      if (auto* giver = pick_giver(member)) ask = *giver;
    }
  }
  if (grant) grant();
  if (ask) ask();
}

void ConnectionCap::give_back(Member member) {
  std::function<void()> grant;
  {
    const std::lock_guard lock(mutex_);
    const auto found = holders_.find(member);
    if (found == holders_.end() || found->second.held == 0) return;
    Holder& giver = found->second;
    --giver.held;
    // Each slot given back pays off one request, which keeps the spare count in pick_giver
    // accurate.
    if (giver.asked > 0) --giver.asked;
    // Handed on directly: a slot freed while others wait is theirs, in turn; never back to the
    // giver, which may give it because another asked for it.
    auto taker = std::find_if(waiting_.begin(), waiting_.end(),
                              [member](Member waiting) { return waiting != member; });
    // The giver gets its own slot back only when it is the sole waiter.
    if (taker == waiting_.end()) taker = waiting_.begin();
    if (taker == waiting_.end()) {
      --taken_;
      return;
    }
    Holder& next = holders_.at(*taker);
    waiting_.erase(taker);
    next.waiting = false;
    // taken_ stays the same because the slot moves from the giver to the waiter.
    ++next.held;
    grant = next.granted;
  }
  grant();
}

std::size_t ConnectionCap::held(Member member) const {
  const std::lock_guard lock(mutex_);
  const auto found = holders_.find(member);
  return found == holders_.end() ? 0 : found->second.held;
}

std::function<void()>* ConnectionCap::pick_giver(Member waiter) {
  const std::size_t waiter_held = holders_.at(waiter).held;
  Holder* richest = nullptr;
  std::size_t richest_spare = 0;
  for (auto& [member, holder] : holders_) {
    if (member == waiter || holder.held <= holder.asked) continue;
    const std::size_t spare = holder.held - holder.asked;
    if (spare > richest_spare) {
      richest = &holder;
      richest_spare = spare;
    }
  }
  // Only one that holds more than the waiter would after the move gives: slots do not go round
  // between loops that hold as many.
  if (richest == nullptr || (waiter_held > 0 && richest_spare <= waiter_held + 1)) return nullptr;
  ++richest->asked;
  return &richest->give_one;
}

}  // namespace plv::http::detail
