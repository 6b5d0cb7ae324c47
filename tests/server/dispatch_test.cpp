/*
 * Tests dispatch_request, which turns one protocol request into an outcome, against a server whose
 * catalogue holds three test tools. Each case spawns the request as a coroutine on a fresh
 * io_context, runs it to the end and reads the result through a future. The peer from the request
 * context is returned so tests can check what it recorded. Outcomes are compared as text, either
 * the compact JSON result or the error code and message. The tables cover the fixed methods, the
 * refused ones, and how tools/call reads its params, finds the tool and passes control to its
 * route.
 */
#include "src/server/dispatch.h"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/use_future.hpp>
#include <optional>
#include <string>

#include "platform/json/reader.h"
#include "platform/json/writer.h"

namespace plovane {
namespace {

using plv::json::Object;
using plv::json::Value;
using plv::mcp::Outcome;
using plv::mcp::ProtocolError;

// A route that reports what reached it: the tool's name, its arguments (null when absent) and
// whether it got the server's client.
ToolFuture echo_route(ToolInvocation invocation) {
  // Built as one JSON object so the table can compare the whole invocation as a single string.
  Object seen;
  seen.append("tool", Value(invocation.tool_name));
  // Absent arguments become JSON null, which is how the tool-call table tells them apart from an
  // object that was passed through.
  seen.append("arguments",
              invocation.arguments ? Value(std::move(*invocation.arguments)) : Value());
  // Only whether the pointer is set is reported; the route never uses the client.
  seen.append("client", Value(invocation.client != nullptr));
  co_return Value(std::move(seen));
}

ToolFuture failing_route(ToolInvocation) {
  // Acts as a body that failed, so the tool-call table can check that the route's error passes
  // through unchanged.
  co_return std::unexpected(ProtocolError{.code = -32603, .message = "HTTP 500 from x: boom"});
}

// Each call makes a separate schema object; the title lets the tools/list output show which schema
// each tool got.
std::shared_ptr<const Object> schema_with_title(const char* title) {
  Object schema;
  schema.append("type", Value("object"));
  schema.append("title", Value(title));
  return std::make_shared<const Object>(std::move(schema));
}

// A server whose catalogue holds test tools, inserted out of name order.
std::shared_ptr<const TrackerServer> test_server() {
  // zeta_tool is inserted first and the echo tools after it, so a tools/list answered in name
  // order shows that the catalogue sorts rather than keeping insertion order.
  ToolCatalogue catalogue;
  catalogue.insert({.tool = {.name = "zeta_tool",
                             .description = "Last.",
                             .input_schema = schema_with_title("Z")},
                    .handler = &failing_route});
  catalogue.insert(
      {.tool = {.name = "echo", .description = "Echoes.", .input_schema = schema_with_title("E")},
       .handler = &echo_route});
  catalogue.insert({.tool = {.name = "echo_more",
                             .description = "Echoes more.",
                             .input_schema = schema_with_title("E")},
                    .handler = &echo_route});
  // The client is created but never contacted, because neither route sends a request.
  return std::make_shared<const TrackerServer>(
      TrackerServer{.client = tessaly::client::TrackerClient::create("http://127.0.0.1:9", "t"),
                    .catalogue = std::move(catalogue)});
}

struct Dispatched {
  Outcome outcome;
  std::shared_ptr<plv::mcp::Peer> peer;
};

// Runs one request to its end; params is JSON text or null for none.
Dispatched dispatch(const std::shared_ptr<const TrackerServer>& server, std::string method,
                    const char* params, std::shared_ptr<plv::mcp::Peer> peer = nullptr) {
  // A fresh peer per call unless one is passed in, so anything initialize records carries over
  // only when a test reuses a peer.
  if (!peer) peer = std::make_shared<plv::mcp::Peer>();
  std::optional<Value> parsed;
  if (params != nullptr) {
    auto value = plv::json::parse(params);
    // Bad JSON in a table row fails the expectation, and the request then goes out with no params.
    EXPECT_TRUE(value.has_value()) << params;
    if (value) parsed = std::move(*value);
  }
  asio::io_context io;
  // use_future gives a std::future whose value is set when the coroutine finishes; every request
  // uses id 1 because only the outcome is checked.
  auto future = asio::co_spawn(
      io,
      dispatch_request(server, plv::mcp::Request{.method = std::move(method), .params = parsed},
                       plv::mcp::RequestContext{.id = Value(1), .peer = peer}),
      asio::use_future);
  // With only this coroutine queued, run() returns after it finishes, so the get() below does not
  // block; an exception from the coroutine is rethrown by get().
  io.run();
  return {future.get(), peer};
}

// The outcome as text: the compact result, or "error CODE: MESSAGE".
std::string text_of(const Outcome& outcome) {
  // Success uses the compact writer, so key order and spacing in the expected strings must match
  // its output exactly.
  if (outcome) return plv::json::to_compact(outcome->to_value());
  return "error " + std::to_string(outcome.error().code) + ": " + outcome.error().message;
}

struct MethodCase {
  const char* method;
  const char* params;
  const char* answer;
};

// Methods with fixed answers ignore their params, as the ping and prompts/list pairs show.
// Unserved and unknown methods give -32601 with the method name as the whole message. Names match
// exactly, so `Ping` and the empty method fall through to that error. tools/list shows the three
// test tools sorted by name, each with its own schema object.
const MethodCase METHOD_CASES[] = {
    {"ping", nullptr, "{}"},
    {"ping", R"({"_meta":{"progressToken":1}})", "{}"},
    {"completion/complete", R"({"ref":{"type":"ref/prompt","name":"p"}})",
     R"({"completion":{"values":[]}})"},
    {"completion/complete", nullptr, R"({"completion":{"values":[]}})"},
    {"prompts/list", nullptr, R"({"prompts":[]})"},
    {"prompts/list", R"({"cursor":"abc"})", R"({"prompts":[]})"},
    {"resources/list", nullptr, R"({"resources":[]})"},
    {"resources/templates/list", nullptr, R"({"resourceTemplates":[]})"},
    {"tools/list", nullptr,
     R"({"tools":[{"name":"echo","description":"Echoes.","inputSchema":{"type":"object","title":"E"}},)"
     R"({"name":"echo_more","description":"Echoes more.","inputSchema":{"type":"object","title":"E"}},)"
     R"({"name":"zeta_tool","description":"Last.","inputSchema":{"type":"object","title":"Z"}}]})"},
    {"logging/setLevel", R"({"level":"debug"})", "error -32601: logging/setLevel"},
    {"prompts/get", R"({"name":"p"})", "error -32601: prompts/get"},
    {"resources/read", nullptr, "error -32601: resources/read"},
    {"resources/subscribe", nullptr, "error -32601: resources/subscribe"},
    {"resources/unsubscribe", nullptr, "error -32601: resources/unsubscribe"},
    {"tasks/get", nullptr, "error -32601: tasks/get"},
    {"tasks/result", nullptr, "error -32601: tasks/result"},
    {"tasks/cancel", nullptr, "error -32601: tasks/cancel"},
    {"tasks/list", nullptr, "error -32601: tasks/list"},
    {"foo/bar", nullptr, "error -32601: foo/bar"},
    {"Ping", nullptr, "error -32601: Ping"},
    {"", nullptr, "error -32601: "},
};

TEST(Dispatch, AnswersEachMethodOfTheTable) {
  const auto server = test_server();
  for (const auto& c : METHOD_CASES) {
    SCOPED_TRACE(std::string(c.method) + " " + (c.params ? c.params : "<none>"));
    EXPECT_EQ(text_of(dispatch(server, c.method, c.params).outcome), c.answer);
  }
}

TEST(Dispatch, InitializeAnswersTheServerInformationAndKeepsTheFirstPeer) {
  const auto server = test_server();
  // The answer is fixed: its protocol version does not follow the one the client sends, and the
  // client's name does not change it.
  const std::string info =
      R"({"protocolVersion":"2025-11-25","capabilities":{"tools":{}},"serverInfo":{"name":)"
      R"("plovane","version":"0.1.0"},"instructions":"plovane server. Tools to search and )"
      R"(manage issues (get/create/update/delete, apply commands to change )"
      R"(state/assignee/priority/tags, activity history, custom fields, attachments, link )"
      R"(types), comments, time-tracking work items, projects (states, VCS), knowledge base )"
      R"(articles, agile boards and sprints, and users. Configured via YOUTRACK_BASE_URL and )"
      R"(YOUTRACK_TOKEN."})";
  auto first = dispatch(server, "initialize",
                        R"({"protocolVersion":"2024-11-05","clientInfo":{"name":"a"}})");
  EXPECT_EQ(text_of(first.outcome), info);
  // A first initialize that carries clientInfo leaves information recorded on the peer.
  EXPECT_TRUE(first.peer->has_info());
  // The second initialize answers the same and leaves the first peer's information in place.
  auto second = dispatch(server, "initialize", R"({"clientInfo":{"name":"b"}})", first.peer);
  EXPECT_EQ(text_of(second.outcome), info);
  EXPECT_FALSE(first.peer->record_info());
  // Without params there is nothing to record, and the answer is the same.
  auto bare = dispatch(server, "initialize", nullptr);
  EXPECT_EQ(text_of(bare.outcome), info);
  // dispatch made a fresh peer here, so has_info shows that an initialize without params records
  // nothing.
  EXPECT_FALSE(bare.peer->has_info());
}

// Params that are not an object, a name that is not a string, arguments that are neither an object
// nor null, or a task given as a string are not read as a tools/call at all; they get -32601 even
// when the name is unknown. A task object is checked after lookup: a known tool refuses it with
// -32602, an unknown name gets -32603, and a null task counts as no task. With duplicate keys, the
// first key keeps its place and the last value wins: z, a, z gives {z:2, a:...}.
const MethodCase TOOL_CALL_CASES[] = {
    // Unreadable as a tools/call: answered as a method the server does not know.
    {"tools/call", nullptr, "error -32601: tools/call"},
    {"tools/call", R"(["echo"])", "error -32601: tools/call"},
    {"tools/call", R"({})", "error -32601: tools/call"},
    {"tools/call", R"({"name":null})", "error -32601: tools/call"},
    {"tools/call", R"({"name":["echo"]})", "error -32601: tools/call"},
    {"tools/call", R"({"name":"echo","arguments":[1]})", "error -32601: tools/call"},
    {"tools/call", R"({"name":"echo","arguments":"a"})", "error -32601: tools/call"},
    {"tools/call", R"({"name":"echo","arguments":3})", "error -32601: tools/call"},
    {"tools/call", R"({"name":"echo","arguments":false})", "error -32601: tools/call"},
    {"tools/call", R"({"name":"nope","arguments":[1]})", "error -32601: tools/call"},
    {"tools/call", R"({"name":"echo","task":"t"})", "error -32601: tools/call"},
    // Tasks are refused, in the tool's way or the catalogue's.
    {"tools/call", R"({"name":"echo","task":{}})",
     "error -32602: Tool does not support task-based invocation"},
    {"tools/call", R"({"name":"echo","arguments":{"a":1},"task":{"ttl":5}})",
     "error -32602: Tool does not support task-based invocation"},
    {"tools/call", R"({"name":"nope","task":{}})", "error -32603: Task processing not implemented"},
    {"tools/call", R"({"name":"echo","task":null})",
     R"({"tool":"echo","arguments":null,"client":true})"},
    // Names are matched byte for byte.
    {"tools/call", R"({"name":"nope"})", "error -32602: tool not found"},
    {"tools/call", R"({"name":"Echo"})", "error -32602: tool not found"},
    {"tools/call", R"({"name":"echo "})", "error -32602: tool not found"},
    {"tools/call", R"({"name":" echo"})", "error -32602: tool not found"},
    {"tools/call", R"({"name":""})", "error -32602: tool not found"},
    {"tools/call", R"({"name":"ech"})", "error -32602: tool not found"},
    // The route gets the arguments as they came, or none.
    {"tools/call", R"({"name":"echo"})", R"({"tool":"echo","arguments":null,"client":true})"},
    {"tools/call", R"({"name":"echo","arguments":null})",
     R"({"tool":"echo","arguments":null,"client":true})"},
    {"tools/call", R"({"name":"echo_more","arguments":{"z":1,"a":{"b":[true]},"z":2},"_meta":{}})",
     R"({"tool":"echo_more","arguments":{"z":2,"a":{"b":[true]}},"client":true})"},
    // A route's error is the request's error, unchanged.
    {"tools/call", R"({"name":"zeta_tool","arguments":{}})", "error -32603: HTTP 500 from x: boom"},
};

TEST(Dispatch, ChecksToolCallsAndRunsTheRoute) {
  const auto server = test_server();
  // Each row gets its own peer and io_context from dispatch, so rows cannot affect each other.
  for (const auto& c : TOOL_CALL_CASES) {
    SCOPED_TRACE(c.params ? c.params : "<none>");
    EXPECT_EQ(text_of(dispatch(server, c.method, c.params).outcome), c.answer);
  }
}

}  // namespace
}  // namespace plovane
