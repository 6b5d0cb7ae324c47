/*
 * Records the peer's information once under call_once and says whether this call recorded it.
 */
#include "platform/mcp/request.h"

namespace plv::mcp {

bool Peer::record_info(json::Value info) {
  bool recorded = false;
  std::call_once(once_, [&] {
    info_ = std::move(info);
    recorded_.store(true, std::memory_order_release);
    recorded = true;
  });
  return recorded;
}

}  // namespace plv::mcp
