#pragma once

#include <asio/awaitable.hpp>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/json/value.h"
#include "platform/mcp/envelope.h"

namespace plv::mcp {

// One client request as the layer hands it to the handler.
struct Request {
  std::string method;
  std::optional<json::Value> params;  // an object or an array; absent when missing or null
};

// What the layer knows of its peer: the information of the first initialize, kept for the
// service's life.
class Peer {
 public:
  // Keeps the information when none is kept yet; says whether it did.
  bool record_info(json::Value info);
  [[nodiscard]] bool has_info() const { return recorded_.load(std::memory_order_acquire); }

 private:
  std::once_flag once_;
  std::atomic<bool> recorded_{false};
  json::Value info_;
};

// The setting of one request: its id, the peer and the flag that a cancellation notification
// sets. Nothing forces a handler to watch the flag.
struct RequestContext {
  json::Value id;
  std::shared_ptr<Peer> peer;
  std::shared_ptr<const std::atomic<bool>> cancelled;
};

// Answers one request. Each request runs in a task of its own, several at once, on any of the
// runtime's threads; the handler takes its inputs by value.
using Handler = std::function<asio::awaitable<Outcome>(Request, RequestContext)>;

}  // namespace plv::mcp
