#pragma once

#include <asio/awaitable.hpp>
#include <memory>

#include "platform/mcp/envelope.h"
#include "platform/mcp/request.h"
#include "src/server/tool_catalogue.h"
#include "src/server/tracker_server.h"

namespace plovane {

// Answers one client request: the fixed answers of the server (initialize, ping, the empty
// lists, tools/list), tools/call through the catalogue, and -32601 with the method's name for
// every other method.
//
// A request the server cannot read as its method says (tools/call without params, without a
// string "name", or with "arguments" or "task" of the wrong kind) is answered as a request of a
// method the server does not know: -32601 with the method's name. The other methods do not
// depend on their params and are answered whatever params they carry.
[[nodiscard]] asio::awaitable<plv::mcp::Outcome> dispatch_request(
    std::shared_ptr<const TrackerServer> server, plv::mcp::Request request,
    plv::mcp::RequestContext context);

// The protocol layer's handler for this server.
[[nodiscard]] plv::mcp::Handler request_handler(std::shared_ptr<const TrackerServer> server);

}  // namespace plovane
