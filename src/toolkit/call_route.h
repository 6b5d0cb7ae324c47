#pragma once

#include <expected>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/mcp/protocol_error.h"
#include "src/server/tool_catalogue.h"
#include "src/server/tracker_server.h"
#include "src/toolkit/argument_reader.h"
#include "src/toolkit/render.h"

namespace plovane {

// The reader of a type that serves one tool: takes the arguments out of the invocation.
template <ArgumentType T>
[[nodiscard]] std::expected<T, plv::mcp::ProtocolError> read_invocation(
    ToolInvocation& invocation) {
  return read_arguments<T>(std::move(invocation.arguments));
}

namespace detail {

// The finished form: yields the reading error the first time it is awaited.
[[nodiscard]] ToolFuture finished_future(plv::mcp::ProtocolError error);

// The running form: owns the record and a share of the server, and starts the body only when
// awaited (asio's awaitables begin suspended).
template <auto Run, class Args>
ToolFuture running_future(Args args, std::shared_ptr<const TrackerServer> server) {
  // Formed before it is awaited: g++ 12 mishandles by-value temporaries of a co_await operand.
  auto body = Run(std::move(args), *server->client);
  auto text = co_await std::move(body);
  if (!text) co_return std::unexpected(std::move(text).error());
  co_return tool_call_result(std::move(*text));
}

// The same for a tool without arguments: its body takes the client alone.
template <auto Run>
ToolFuture running_future_without_args(std::shared_ptr<const TrackerServer> server) {
  auto body = Run(*server->client);
  auto text = co_await std::move(body);
  if (!text) co_return std::unexpected(std::move(text).error());
  co_return tool_call_result(std::move(*text));
}

}  // namespace detail

// A call route: reads the arguments with Read before it returns, keeps the record and the
// server, drops the rest of the invocation, and gives the future that runs the body Run.
template <auto Read, auto Run>
[[nodiscard]] ToolFuture route(ToolInvocation invocation) {
  auto args = Read(invocation);
  auto server = std::move(invocation.server);
  {
    // Nothing of the request but the record and the server reaches the body.
    const ToolInvocation released = std::move(invocation);
  }
  if (!args) return detail::finished_future(std::move(args).error());
  using Args = typename decltype(args)::value_type;
  if constexpr (FIELD_COUNT<Args> == 0) {
    return detail::running_future_without_args<Run>(std::move(server));
  } else {
    return detail::running_future<Run>(std::move(*args), std::move(server));
  }
}

}  // namespace plovane
