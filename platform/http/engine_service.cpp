/*
 * Keeps one engine per owner on an execution context, made on first request and held only weakly,
 * and shuts down the ones still alive when the context's services go away. Once shutdown has run,
 * engine_for returns null and no new engine is made.
 */
#include "platform/http/engine_service.h"

#include <vector>

namespace plv::http::detail {

EngineService::EngineService(asio::execution_context& context)
    : asio::execution_context::service(context) {}

std::shared_ptr<Engine> EngineService::engine_for(
    std::uint64_t owner, const std::function<std::shared_ptr<Engine>()>& make) {
  const std::lock_guard lock(mutex_);
  if (shut_down_) return nullptr;
  auto& slot = engines_[owner];
  // An owner whose engine still lives gets that same engine back; an expired entry falls through
  // to be made again.
  if (auto engine = slot.lock()) return engine;
  // Owners are never reused, so entries of clients that are gone are only dropped.
  std::erase_if(engines_,
                [&](const auto& entry) { return entry.first != owner && entry.second.expired(); });
  auto engine = make();
  engines_[owner] = engine;
  return engine;
}

void EngineService::shutdown() {
  std::vector<std::shared_ptr<Engine>> engines;
  {
    const std::lock_guard lock(mutex_);
    shut_down_ = true;
    for (auto& [owner, weak] : engines_) {
      if (auto engine = weak.lock()) engines.push_back(std::move(engine));
    }
    engines_.clear();
  }
  // The engines are shut down after the lock is released, through strong references taken under
  // it, so each stays alive until its shut_down returns.
  for (auto& engine : engines) engine->shut_down();
}

}  // namespace plv::http::detail
