// The protocol layer's reading of its input. The input is a stream of standard input:
//   1. the line splitter, fed in chunks of varying sizes, must cut it as the framing rules say;
//   2. every line must give at most one reply, and every reply must be one line of compact JSON
//      that reads back: the parse error exactly, or a response carrying the request's own id;
//   3. the whole service, run over the input with an echo handler, must write exactly the
//      replies that the lines call for, each once.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/mcp/echo_service.h"
#include "fuzz/mcp/framing_model.h"
#include "fuzz/support/check.h"
#include "fuzz/support/entry_point.h"
#include "fuzz/support/identical.h"
#include "platform/json/reader.h"
#include "platform/json/writer.h"
#include "platform/mcp/envelope.h"
#include "platform/mcp/line_splitter.h"
#include "platform/mcp/message.h"

namespace {

using plv::fuzz::fail;
using plv::fuzz::require;
namespace json = plv::json;
namespace mcp = plv::mcp;

constexpr std::string_view PARSE_ERROR_LINE =
    R"({"jsonrpc":"2.0","error":{"code":-32700,"message":"Parse error"}})";

// Small enough that the fuzzer reaches it; the service itself runs with its real limit.
constexpr std::size_t SPLITTER_LIMIT = 40;
// The whole service costs a thread and two files per run: keep it to inputs of a sensible size.
constexpr std::size_t SERVICE_INPUT_LIMIT = 16 * 1024;

std::vector<mcp::InputItem> split(std::string_view input, std::size_t limit) {
  mcp::LineSplitter splitter(limit);
  std::vector<mcp::InputItem> items;
  const auto sink = [&](mcp::InputItem&& item) { items.push_back(std::move(item)); };
  // Chunk sizes from the input itself, so that a run is repeatable.
  std::uint32_t state = 2166136261u;
  for (unsigned char c : input) state = (state ^ c) * 16777619u;
  while (!input.empty()) {
    state = state * 1103515245u + 12345u;
    const std::size_t size = std::min<std::size_t>(input.size(), 1 + (state >> 16) % 17);
    splitter.feed(input.substr(0, size), sink);
    input.remove_prefix(size);
  }
  if (auto last = splitter.finish()) items.push_back(std::move(*last));
  return items;
}

json::Value read_reply(const std::string& reply) {
  if (reply.find('\n') != std::string::npos) fail("a reply holds a raw line feed: " + reply);
  auto value = json::parse(reply);
  if (!value.has_value()) fail("a reply is not JSON: " + reply);
  if (json::to_compact(*value) != reply) fail("a reply is not in compact form: " + reply);
  if (!value->is_object()) fail("a reply is not an object: " + reply);
  return std::move(*value);
}

void check_response(const mcp::Message& message, const std::string& reply) {
  const json::Value value = read_reply(reply);
  const auto& object = value.as_object();
  require(object.size() == 3, "a response has other members than jsonrpc, id and the outcome");
  const json::Value* version = object.find("jsonrpc");
  if (!(version != nullptr && version->is_string() && version->as_string() == "2.0"))
    fail("a response without \"jsonrpc\": \"2.0\": " + reply);
  const json::Value* id = object.find("id");
  if (!(id != nullptr && plv::fuzz::identical(*id, message.id)))
    fail("a response does not carry its request's id: " + reply);
  const auto outcome = plv::fuzz::echo_outcome(message.method, message.params);
  if (outcome) {
    const json::Value* result = object.find("result");
    if (!(result != nullptr && plv::fuzz::identical(*result, outcome->to_value())))
      fail("a response does not carry its result: " + reply);
  } else {
    json::Object error;
    error.append("code", json::Value(static_cast<std::int64_t>(outcome.error().code)));
    error.append("message", json::Value(outcome.error().message));
    const json::Value* found = object.find("error");
    if (!(found != nullptr && plv::fuzz::identical(*found, json::Value(std::move(error)))))
      fail("a response does not carry its error: " + reply);
  }
}

// What reading one line says about it, checked against the line's own JSON.
void check_message(std::string_view line, const mcp::Message& message) {
  if (message.kind == mcp::Message::Kind::Invalid) return;
  auto value = json::parse(line);
  require(value.has_value() && value->is_object(), "a line that is not a JSON object is read");
  const auto& object = value->as_object();
  const json::Value* version = object.find("jsonrpc");
  require(version != nullptr && version->is_string() && version->as_string() == "2.0",
          "a line without \"jsonrpc\": \"2.0\" is read");
  if (message.kind == mcp::Message::Kind::PeerResponse) return;
  const json::Value* method = object.find("method");
  require(method != nullptr && method->is_string() && method->as_string() == message.method,
          "a message's method is not the line's");
  if (message.params) {
    require(message.params->is_object() || message.params->is_array(),
            "params that are neither an object nor an array are taken");
  }
  if (message.kind != mcp::Message::Kind::Request) return;
  const auto kind = message.id.kind();
  require(
      kind == json::Kind::Unsigned || kind == json::Kind::Negative || kind == json::Kind::String,
      "a request id that is neither an integer nor a string is taken");
}

// The replies the service must write for these lines, in the order of the lines: the layer
// answers unreadable lines and a ping before initialize itself, the handler everything else.
std::vector<std::string> expected_replies(const std::vector<mcp::InputItem>& items) {
  std::vector<std::string> replies;
  bool initialized = false;
  for (const auto& item : items) {
    if (item.kind == mcp::InputItem::Kind::TooLong) {
      replies.emplace_back(PARSE_ERROR_LINE);
      continue;
    }
    const mcp::Message message = mcp::read_message(item.text);
    check_message(item.text, message);
    switch (message.kind) {
      case mcp::Message::Kind::Invalid: replies.emplace_back(PARSE_ERROR_LINE); continue;
      case mcp::Message::Kind::Notification:
      case mcp::Message::Kind::PeerResponse: continue;
      case mcp::Message::Kind::Request: break;
    }
    if (!initialized && message.method == "ping") {
      const std::string reply = mcp::response_line(message.id, json::Value(json::Object{}));
      (void)read_reply(reply);
      replies.push_back(reply);
      continue;
    }
    const auto outcome = plv::fuzz::echo_outcome(message.method, message.params);
    const std::string reply = mcp::response_line(message.id, outcome);
    check_response(message, reply);
    if (!initialized && message.method == "initialize" && outcome) initialized = true;
    replies.push_back(reply);
  }
  return replies;
}

std::vector<std::string> lines_of(const std::string& output) {
  require(output.empty() || output.back() == '\n', "the output does not end with a line end");
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < output.size()) {
    const auto newline = output.find('\n', start);
    lines.push_back(output.substr(start, newline - start));
    start = newline + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = plv::fuzz::as_text(data, size);
  if (mcp::parse_error_line() != PARSE_ERROR_LINE)
    fail("the parse error reads " + mcp::parse_error_line());

  const auto small_items = split(input, SPLITTER_LIMIT);
  const std::string framing = plv::fuzz::compare_framing(input, SPLITTER_LIMIT, small_items);
  if (!framing.empty()) fail("line splitting differs from the framing rules: " + framing);

  if (size > SERVICE_INPUT_LIMIT) return 0;
  const auto items = split(input, std::size_t{64} << 20);
  auto expected = expected_replies(items);
  auto written = lines_of(plv::fuzz::serve_input(input));
  for (const auto& line : written) (void)read_reply(line);
  // Requests run concurrently, so their responses may come in any order.
  std::sort(expected.begin(), expected.end());
  std::sort(written.begin(), written.end());
  if (written != expected)
    fail("the service wrote " + std::to_string(written.size()) + " lines where " +
         std::to_string(expected.size()) + " replies are due, or other ones");
  return 0;
}
