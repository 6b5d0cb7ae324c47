#pragma once

#include <asio/awaitable.hpp>
#include <atomic>
#include <functional>
#include <memory>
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

// What the layer knows of its peer: whether the first initialize brought the peer's
// information. Nothing reads the information itself, so it is not kept.
class Peer {
 public:
  // Notes that the information has come, when it has not yet; says whether this call did.
  bool record_info() { return !recorded_.exchange(true, std::memory_order_acq_rel); }
  [[nodiscard]] bool has_info() const { return recorded_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> recorded_{false};
};

// The setting of one request: its id and the peer. A request that the peer cancels still runs
// to its end and is answered.
struct RequestContext {
  json::Value id;
  std::shared_ptr<Peer> peer;
};

// Answers one request. Each request runs in a task of its own, several at once; the handler
// takes its inputs by value.
using Handler = std::function<asio::awaitable<Outcome>(Request, RequestContext)>;

}  // namespace plv::mcp
