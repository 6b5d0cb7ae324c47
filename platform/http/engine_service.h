#pragma once

#include <asio/execution_context.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/http/engine.h"

namespace plv::http::detail {

// The engines of one execution context, one per client that has run an exchange there. When the
// context is destroyed its engines are shut down first: exchanges still in flight are abandoned
// and no engine keeps an Asio object of the dying context.
class EngineService : public asio::execution_context::service {
 public:
  static inline asio::execution_context::id id;

  explicit EngineService(asio::execution_context& context);

  // The engine of the client `owner` on this context, made by `make` on first use (null when it
  // could not be made, or the context is shutting down).
  [[nodiscard]] std::shared_ptr<Engine> engine_for(
      std::uint64_t owner, const std::function<std::shared_ptr<Engine>()>& make);

 private:
  void shutdown() override;

  std::mutex mutex_;
  bool shut_down_ = false;  // guarded by mutex_
  // Weak: an engine lives as long as its client holds it or a handler of it is pending.
  std::unordered_map<std::uint64_t, std::weak_ptr<Engine>> engines_;  // guarded by mutex_
};

}  // namespace plv::http::detail
