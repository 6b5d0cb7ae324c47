/*
 * Classifies one input line by parsing it as JSON and then checking the JSON-RPC fields in order:
 * the version first, then whether "method" is present, which separates responses from requests and
 * notifications. Every failed check returns the same default Message, whose kind is Invalid.
 * Method, params and id are moved out of the parsed object into the result.
 */
#include "platform/mcp/message.h"

#include <utility>

#include "platform/json/reader.h"
#include "platform/json/writer.h"

namespace plv::mcp {

namespace {

bool is_request_id(const json::Value& id) {
  const auto kind = id.kind();
  // Only integer and string kinds pass; fractions, booleans, null, arrays and objects fail.
  return kind == json::Kind::Unsigned || kind == json::Kind::Negative || kind == json::Kind::String;
}

bool is_response_id(const json::Value& id) {
  // An error response to a request the peer could not read carries a null id.
  return is_request_id(id) || id.is_null();
}

}  // namespace

Message read_message(std::string_view line) {
  const Message invalid{};
  auto parsed = json::parse(line);
  if (!parsed || !parsed->is_object()) return invalid;
  auto& object = parsed->as_object();

  const json::Value* version = object.find("jsonrpc");
  if (version == nullptr || !version->is_string() || version->as_string() != "2.0") return invalid;

  json::Value* id = object.find("id");
  json::Value* method = object.find("method");
  if (method == nullptr) {
    if (id == nullptr || !is_response_id(*id)) return invalid;
    if (object.find("result") == nullptr && object.find("error") == nullptr) return invalid;
    // A response's id and body are not kept; only its kind is reported.
    return Message{.kind = Message::Kind::PeerResponse, .id = {}, .method = {}, .params = {}};
  }
  if (!method->is_string()) return invalid;

  Message message;
  message.method = std::move(method->as_string());
  if (json::Value* params = object.find("params"); params != nullptr && !params->is_null()) {
    // Params are checked before the id, so bad params make a notification Invalid too.
    if (!params->is_object() && !params->is_array()) return invalid;
    message.params = std::move(*params);
  }
  if (id == nullptr) {
    message.kind = Message::Kind::Notification;
    return message;
  }
  // A null or fractional id makes the whole request Invalid rather than a notification.
  if (!is_request_id(*id)) return invalid;
  message.kind = Message::Kind::Request;
  message.id = std::move(*id);
  return message;
}

// For example, id 1 gives the key 1 and id "1" gives the key "1" with its quotes.
std::string id_key(const json::Value& id) { return json::to_compact(id); }

}  // namespace plv::mcp
