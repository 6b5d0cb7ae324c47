/*
 * Checks that read_message sorts one input line into a request, a notification, a response from
 * the peer or an invalid message, and what it keeps of the id, method and params. It also checks
 * that id_key gives a number and a text of the same digits different keys. Each table row names
 * the expected kind and the parts to compare; a null means that part is not checked or, for
 * params, must be absent.
 */
#include "platform/mcp/message.h"

#include <gtest/gtest.h>

#include "platform/json/writer.h"

namespace plv::mcp {
namespace {

using Kind = Message::Kind;

struct MessageCase {
  const char* line;
  Kind kind;
  const char* id;      // compact JSON of the id, for a request
  const char* method;  // for a request or a notification
  const char* params;  // compact JSON, or null when absent
};

// The rows fix these rules. An id must be an integer or a text, the empty text included, and a
// null id is taken only on a response. Params must be an object or an array, and a null params
// counts as absent. jsonrpc must be exactly "2.0". Members may come in any order, and unknown
// members and surrounding spaces are accepted, but anything after the object is not.
const MessageCase MESSAGE_CASES[] = {
    {R"({"jsonrpc":"2.0","id":1,"method":"ping"})", Kind::Request, "1", "ping", nullptr},
    {R"({"jsonrpc":"2.0","id":"a","method":"x","params":{"k":[1]}})", Kind::Request, R"("a")", "x",
     R"({"k":[1]})"},
    {R"({"jsonrpc":"2.0","id":-9,"method":"x","params":[1,2]})", Kind::Request, "-9", "x", "[1,2]"},
    {R"({"jsonrpc":"2.0","id":0,"method":"x","params":null})", Kind::Request, "0", "x", nullptr},
    {R"( {"params":{},"method":"m","id":"","jsonrpc":"2.0","extra":true} )", Kind::Request, R"("")",
     "m", "{}"},
    // A repeated member keeps its last value.
    {R"({"jsonrpc":"2.0","id":1,"id":2,"method":"x"})", Kind::Request, "2", "x", nullptr},
    {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", Kind::Notification, nullptr,
     "notifications/initialized", nullptr},
    {R"({"jsonrpc":"2.0","method":"n","params":{"requestId":3}})", Kind::Notification, nullptr, "n",
     R"({"requestId":3})"},
    {R"({"jsonrpc":"2.0","id":1,"result":{}})", Kind::PeerResponse, nullptr, nullptr, nullptr},
    {R"({"jsonrpc":"2.0","id":"x","error":{"code":1,"message":"m"}})", Kind::PeerResponse, nullptr,
     nullptr, nullptr},
    {R"({"jsonrpc":"2.0","id":null,"error":{"code":1,"message":"m"}})", Kind::PeerResponse, nullptr,
     nullptr, nullptr},
    {"", Kind::Invalid, nullptr, nullptr, nullptr},
    {"hello", Kind::Invalid, nullptr, nullptr, nullptr},
    {"[]", Kind::Invalid, nullptr, nullptr, nullptr},
    {"null", Kind::Invalid, nullptr, nullptr, nullptr},
    {R"({"jsonrpc":"2.0"})", Kind::Invalid, nullptr, nullptr, nullptr},
    {R"({"jsonrpc":"2.1","id":1,"method":"ping"})", Kind::Invalid, nullptr, nullptr, nullptr},
    {R"({"id":1,"method":"ping"})", Kind::Invalid, nullptr, nullptr, nullptr},
    {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", Kind::Invalid, nullptr, nullptr, nullptr},
    {R"({"jsonrpc":"2.0","id":1.0,"method":"ping"})", Kind::Invalid, nullptr, nullptr, nullptr},
    {R"({"jsonrpc":"2.0","id":{},"method":"ping"})", Kind::Invalid, nullptr, nullptr, nullptr},
    {R"({"jsonrpc":"2.0","id":false,"method":"ping"})", Kind::Invalid, nullptr, nullptr, nullptr},
    {R"({"jsonrpc":"2.0","id":1,"method":null})", Kind::Invalid, nullptr, nullptr, nullptr},
    {R"({"jsonrpc":"2.0","id":1,"method":"x","params":"p"})", Kind::Invalid, nullptr, nullptr,
     nullptr},
    {R"({"jsonrpc":"2.0","method":"x","params":true})", Kind::Invalid, nullptr, nullptr, nullptr},
    {R"({"jsonrpc":"2.0","id":1})", Kind::Invalid, nullptr, nullptr, nullptr},
    {R"({"jsonrpc":"2.0","result":{}})", Kind::Invalid, nullptr, nullptr, nullptr},
    {R"({"jsonrpc":"2.0","id":{},"result":{}})", Kind::Invalid, nullptr, nullptr, nullptr},
    {R"({"jsonrpc":"2.0","id":1,"method":"ping"}{})", Kind::Invalid, nullptr, nullptr, nullptr},
};

TEST(ReadMessage, TellsTheKindsOfMessageApart) {
  for (const auto& c : MESSAGE_CASES) {
    SCOPED_TRACE(c.line);
    const Message message = read_message(c.line);
    ASSERT_EQ(message.kind, c.kind);
    // Notifications, responses and invalid rows have no id to compare.
    if (c.id != nullptr) {
      EXPECT_EQ(json::to_compact(message.id), c.id);
    }
    if (c.method != nullptr) {
      EXPECT_EQ(message.method, c.method);
    }
    // A null in the row means params must be absent, and this holds for responses from the peer
    // too, even though they carry a result or an error.
    if (c.params == nullptr) {
      EXPECT_FALSE(message.params.has_value());
    } else {
      ASSERT_TRUE(message.params.has_value());
      EXPECT_EQ(json::to_compact(*message.params), c.params);
    }
  }
}

// The keys are written like compact JSON, so the quotes keep the text "1" from matching the number
// 1.
TEST(ReadMessage, IdKeysKeepNumbersAndTextsApart) {
  EXPECT_EQ(id_key(json::Value(1)), "1");
  EXPECT_EQ(id_key(json::Value("1")), "\"1\"");
  EXPECT_NE(id_key(json::Value(1)), id_key(json::Value("1")));
}

}  // namespace
}  // namespace plv::mcp
