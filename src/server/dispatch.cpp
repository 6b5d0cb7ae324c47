/*
 * Routes each decoded protocol request to its answer. For tools/call, the params are unpacked and
 * handed to the named catalogue entry's handler. Seven other methods are answered from a fixed
 * table of plain functions, and every remaining method gets METHOD_NOT_FOUND with its name. The
 * fixed answers build JSON synchronously from the shared server and the request; only tools/call
 * awaits. request_handler wraps dispatch_request in a lambda that holds a shared pointer to the
 * server, so each request coroutine keeps the server alive.
 */
#include "src/server/dispatch.h"

#include <array>
#include <string>
#include <utility>

#include "platform/log/fatal.h"
#include "src/server/server_info.h"

namespace plovane {

namespace {

using plv::json::Array;
using plv::json::Object;
using plv::json::Value;
using plv::mcp::Outcome;
using plv::mcp::ProtocolError;

// The message is the method name itself, not a prose reason. tools/call also uses it, with
// "tools/call" as the name, when its params cannot be read.
ProtocolError method_not_found(std::string method) {
  return ProtocolError{.code = ProtocolError::METHOD_NOT_FOUND, .message = std::move(method)};
}

// The answers that need nothing but the server and the request.
using FixedAnswer = Value (*)(const TrackerServer&, const plv::mcp::Request&,
                              const plv::mcp::RequestContext&);

// The peer's information is recorded only when params is an object. The reply ignores params, so
// the protocol version the peer asks for never changes it.
Value answer_initialize(const TrackerServer&, const plv::mcp::Request& request,
                        const plv::mcp::RequestContext& context) {
  // A second initialize leaves the information of the first in place.
  if (request.params && request.params->is_object()) context.peer->record_info();
  return Value(server_info());
}

Value answer_empty(const TrackerServer&, const plv::mcp::Request&,
                   const plv::mcp::RequestContext&) {
  return Value(Object{});
}

// Always answers {"completion": {"values": []}}, offering no completions.
Value answer_completion(const TrackerServer&, const plv::mcp::Request&,
                        const plv::mcp::RequestContext&) {
  Object completion;
  completion.append("values", Value(Array{}));
  Object result;
  result.append("completion", Value(std::move(completion)));
  return Value(std::move(result));
}

// Key is a pointer to a namespace-scope char array so that it can be a template argument. The
// three instantiations below give {"prompts": []}, {"resources": []} and {"resourceTemplates":
// []}.
template <const char* Key>
Value answer_empty_list(const TrackerServer&, const plv::mcp::Request&,
                        const plv::mcp::RequestContext&) {
  Object result;
  result.append(Key, Value(Array{}));
  return Value(std::move(result));
}

// Stops the process on an entry without an input schema rather than answering without one. The
// record's members are name, description and inputSchema, in that order.
Value tool_record(const ToolDescription& tool) {
  if (!tool.input_schema) plv::fatal("a catalogue tool without an input schema");
  Object record;
  record.append("name", Value(tool.name));
  record.append("description", Value(tool.description));
  record.append("inputSchema", Value(*tool.input_schema));
  return Value(std::move(record));
}

// Keeps the order list_tools returns, so the peer sees the tools sorted by name.
Value answer_tools_list(const TrackerServer& server, const plv::mcp::Request&,
                        const plv::mcp::RequestContext&) {
  Array tools;
  for (const auto& tool : server.catalogue.list_tools()) tools.push_back(tool_record(tool));
  Object result;
  result.append("tools", Value(std::move(tools)));
  return Value(std::move(result));
}

constexpr char PROMPTS[] = "prompts";
constexpr char RESOURCES[] = "resources";
constexpr char RESOURCE_TEMPLATES[] = "resourceTemplates";

struct MethodEntry {
  std::string_view method;
  FixedAnswer answer;
};

// Searched linearly by exact, case-sensitive name; the declared length must equal the entry count,
// here seven.
constexpr std::array<MethodEntry, 7> FIXED_METHODS{{
    {"initialize", answer_initialize},
    {"ping", answer_empty},
    {"completion/complete", answer_completion},
    {"prompts/list", answer_empty_list<PROMPTS>},
    {"resources/list", answer_empty_list<RESOURCES>},
    {"resources/templates/list", answer_empty_list<RESOURCE_TEMPLATES>},
    {"tools/list", answer_tools_list},
}};

// Checked before the fixed table and never listed in it.
constexpr std::string_view TOOLS_CALL = "tools/call";

// The members of a tools/call that dispatch looks at, or nothing when the call is unreadable.
struct ToolCall {
  std::string name;
  std::optional<Object> arguments;
  bool has_task = false;
};

// Consumes params: name and arguments are moved out. For example,
// {"name":"get_issue","arguments":null} gives get_issue with no arguments, while an array for
// arguments or a numeric name gives nothing.
std::optional<ToolCall> read_tool_call(std::optional<Value> params) {
  if (!params || !params->is_object()) return std::nullopt;
  Object& members = params->as_object();
  ToolCall call;
  Value* name = members.find("name");
  if (name == nullptr || !name->is_string()) return std::nullopt;
  call.name = std::move(name->as_string());
  if (Value* arguments = members.find("arguments"); arguments != nullptr && !arguments->is_null()) {
    if (!arguments->is_object()) return std::nullopt;
    call.arguments = std::move(arguments->as_object());
  }
  // Only the presence of a non-null object is recorded; the task's contents are never read.
  if (const Value* task = members.find("task"); task != nullptr && !task->is_null()) {
    if (!task->is_object()) return std::nullopt;
    call.has_task = true;
  }
  return call;
}

asio::awaitable<Outcome> call_tool(std::shared_ptr<const TrackerServer> server,
                                   std::optional<Value> params) {
  auto call = read_tool_call(std::move(params));
  if (!call) co_return std::unexpected(method_not_found(std::string(TOOLS_CALL)));
  const CatalogueEntry* entry = server->catalogue.lookup_tool(call->name);
  // Task calls are refused before the unknown-tool check: a known tool gets INVALID_PARAMS, and an
  // unknown one gets INTERNAL_ERROR.
  if (call->has_task) {
    // No tool runs as a task.
    if (entry != nullptr) {
      co_return std::unexpected(
          ProtocolError{.code = ProtocolError::INVALID_PARAMS,
                        .message = "Tool does not support task-based invocation"});
    }
    co_return std::unexpected(ProtocolError{.code = ProtocolError::INTERNAL_ERROR,
                                            .message = "Task processing not implemented"});
  }
  if (entry == nullptr) {
    co_return std::unexpected(
        ProtocolError{.code = ProtocolError::INVALID_PARAMS, .message = "tool not found"});
  }
  // The client is the server's shared one. The arguments stay empty when the call had none or had
  // null.
  ToolInvocation invocation{.tool_name = std::move(call->name),
                            .arguments = std::move(call->arguments),
                            .client = server->client};
  co_return co_await entry->handler(std::move(invocation));
}

}  // namespace

asio::awaitable<Outcome> dispatch_request(std::shared_ptr<const TrackerServer> server,
                                          plv::mcp::Request request,
                                          plv::mcp::RequestContext context) {
  // Only tools/call suspends; each fixed answer is computed and returned at once.
  if (request.method == TOOLS_CALL) {
    co_return co_await call_tool(std::move(server), std::move(request.params));
  }
  for (const auto& entry : FIXED_METHODS) {
    if (entry.method == request.method) co_return entry.answer(*server, request, context);
  }
  co_return std::unexpected(method_not_found(std::move(request.method)));
}

// The lambda copies the shared pointer into every dispatch_request, so each request holds its own
// reference to the server.
plv::mcp::Handler request_handler(std::shared_ptr<const TrackerServer> server) {
  return [server = std::move(server)](plv::mcp::Request request, plv::mcp::RequestContext context) {
    return dispatch_request(server, std::move(request), std::move(context));
  };
}

}  // namespace plovane
