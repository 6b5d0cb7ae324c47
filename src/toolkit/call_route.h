#pragma once

#include <asio/awaitable.hpp>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/json/value.h"
#include "platform/mcp/envelope.h"
#include "platform/mcp/protocol_error.h"
#include "src/toolkit/argument_reader.h"
#include "src/toolkit/render.h"
#include "tessaly/src/client/tracker_client.h"

namespace plovane {

// What a call route receives for one tools/call. The arguments are absent when the call has
// none or null; the client outlives every request.
struct ToolInvocation {
  std::string tool_name;
  std::optional<plv::json::Object> arguments;
  std::shared_ptr<const tessaly::client::TrackerClient> client;
};

// The outcome of one tool call: the call result object
// {"content":[{"type":"text","text":...}],"isError":false}, or the request's error.
using CallOutcome = plv::mcp::Outcome;
// Lazy: a route has read the arguments when it returns; the body runs only when awaited.
using ToolFuture = asio::awaitable<CallOutcome>;
using CallRoute = ToolFuture (*)(ToolInvocation);

namespace detail {

// The finished form: yields the reading error the first time it is awaited.
[[nodiscard]] ToolFuture finished_future(plv::mcp::ProtocolError error);

// The body's call: a tool without arguments takes the client alone.
template <ArgumentType Args, auto Run>
asio::awaitable<ToolText> run_body(Args args, const tessaly::client::TrackerClient& client) {
  if constexpr (FIELD_COUNT<Args> == 0) {
    return Run(client);
  } else {
    return Run(std::move(args), client);
  }
}

// The running form: owns the record and a share of the client, and starts the body only when
// awaited (asio's awaitables begin suspended).
template <ArgumentType Args, auto Run>
ToolFuture running_future(Args args, std::shared_ptr<const tessaly::client::TrackerClient> client) {
  auto text = co_await run_body<Args, Run>(std::move(args), *client);
  if (!text) co_return std::unexpected(std::move(text).error());
  co_return tool_call_result(std::move(*text));
}

}  // namespace detail

// The call route of a tool taking Args with the body Run: reads the arguments before it
// returns, keeps the record and the client, drops the rest of the invocation, and gives the
// future that runs the body.
template <ArgumentType Args, auto Run>
[[nodiscard]] ToolFuture route(ToolInvocation invocation) {
  auto args = read_arguments<Args>(std::move(invocation.arguments));
  auto client = std::move(invocation.client);
  {
    // Nothing of the request but the record and the client reaches the body.
    const ToolInvocation released = std::move(invocation);
  }
  if (!args) return detail::finished_future(std::move(args).error());
  return detail::running_future<Args, Run>(std::move(*args), std::move(client));
}

}  // namespace plovane
