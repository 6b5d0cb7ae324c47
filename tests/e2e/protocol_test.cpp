// The MCP protocol as the peer sees it on the built server: handshake, the method table, the
// checks of tools/call, unreadable lines, framing and the end of input.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/e2e/harness/plovane_process.h"

namespace e2e {
namespace {

// The probe sent after odd input: a ping with id 7, and beside it the one line that answers it, so
// a match shows the server read on and sent nothing else in between.
constexpr const char* PING_7 = R"({"jsonrpc":"2.0","id":7,"method":"ping"})";
constexpr const char* PONG_7 = R"({"jsonrpc":"2.0","id":7,"result":{}})";
// The exact line expected for every line the server cannot read; unlike the other answers it
// carries no id member.
constexpr const char* PARSE_ERROR =
    R"({"jsonrpc":"2.0","error":{"code":-32700,"message":"Parse error"}})";

// A server past its handshake, with the log switched off so that standard error stays empty.
class Serving : public ::testing::Test {
 protected:
  // Runs before each Serving test; the ASSERT ends the test at once if the handshake fails, so no
  // test body runs against a server that never initialized.
  void SetUp() override {
    server_ = start_plovane(Launch{}.with("PLV_LOG", ""));
    ASSERT_TRUE(complete_handshake(*server_));
  }
  // Closing input ends the session. Every Serving test is therefore also held to a clean exit with
  // status 0 and an empty standard error, after all it sent.
  void TearDown() override {
    server_->close_input();
    EXPECT_EQ(server_->wait(PROMPTLY), exited_with(0));
    EXPECT_EQ(server_->err().read_to_end(PROMPTLY), "");
  }

  // Sends one line and takes exactly one line back within PROMPTLY. It only suits requests that
  // get a single answer; the first line out is the one compared, whatever request it belongs to.
  std::optional<std::string> ask(const std::string& line) {
    server_->send_line(line);
    return server_->out().read_line(PROMPTLY);
  }

  // Owned by the fixture; SetUp creates it and TearDown ends its process.
  std::unique_ptr<ChildProcess> server_;
};

// The server answers ping before initialize; initialize_response is given the id as text, "1"
// here, to match the request's id.
TEST(Handshake, PingBeforeInitializeThenInitialize) {
  auto server = start_plovane(Launch{}.with("PLV_LOG", ""));
  server->send_line(R"({"jsonrpc":"2.0","id":0,"method":"ping"})");
  EXPECT_EQ(server->out().read_line(PROMPTLY), R"({"jsonrpc":"2.0","id":0,"result":{}})");
  // An older protocol version asked for still gets the server's own.
  server->send_line(initialize_request(1, "2024-11-05"));
  EXPECT_EQ(server->out().read_line(PROMPTLY), initialize_response("1"));
  server->close_input();
  EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
}

// After prompts/list, the notification sent before initialize gets no answer, so the next line out
// is the parse error for "not json"; the handshake then still succeeds.
TEST(Handshake, OtherRequestsBeforeInitializeAreServed) {
  auto server = start_plovane(Launch{}.with("PLV_LOG", ""));
  server->send_line(R"({"jsonrpc":"2.0","id":"early","method":"prompts/list"})");
  EXPECT_EQ(server->out().read_line(PROMPTLY),
            R"({"jsonrpc":"2.0","id":"early","result":{"prompts":[]}})");
  server->send_line(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
  server->send_line("not json");
  EXPECT_EQ(server->out().read_line(PROMPTLY), PARSE_ERROR);
  ASSERT_TRUE(complete_handshake(*server));
  server->close_input();
  EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
}

// Requests served before initialize do not count as a handshake: at the end of input the server
// still reports the missing initialize request and exits with status 1.
TEST(Handshake, InputClosedAfterOtherRequestsStillFails) {
  auto server = start_plovane(Launch{}.with("PLV_LOG", ""));
  server->send_line(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
  EXPECT_EQ(server->out().read_line(PROMPTLY), R"({"jsonrpc":"2.0","id":1,"result":{}})");
  server->close_input();
  EXPECT_EQ(server->err().read_to_end(PROMPTLY), "Error: connection closed: initialize request\n");
  EXPECT_EQ(server->wait(PROMPTLY), exited_with(1));
}

// One request line and the exact answer line expected; name labels the row in SCOPED_TRACE, and a
// null response means the initialize answer for that row's id.
struct Exchange {
  const char* name;
  const char* request;
  const char* response;
};

// Listing methods answer with empty lists, and every other method gets -32601 with the method name
// as its message. In the escapes row the name is decoded and written back out with the quote
// escaped and é as the raw UTF-8 bytes C3 A9. The largest id, 2^64-1, must come back digit for
// digit. A second initialize is answered like the first.
const Exchange METHOD_TABLE[] = {
    {"ping", R"({"jsonrpc":"2.0","id":2,"method":"ping"})",
     R"({"jsonrpc":"2.0","id":2,"result":{}})"},
    {"ping with params", R"({"jsonrpc":"2.0","id":2,"method":"ping","params":{"_meta":{}}})",
     R"({"jsonrpc":"2.0","id":2,"result":{}})"},
    {"completion",
     R"({"jsonrpc":"2.0","id":3,"method":"completion/complete","params":{"ref":{"type":"ref/prompt","name":"x"},"argument":{"name":"a","value":"b"}}})",
     R"({"jsonrpc":"2.0","id":3,"result":{"completion":{"values":[]}}})"},
    {"prompts", R"({"jsonrpc":"2.0","id":4,"method":"prompts/list"})",
     R"({"jsonrpc":"2.0","id":4,"result":{"prompts":[]}})"},
    {"resources", R"({"jsonrpc":"2.0","id":5,"method":"resources/list","params":{}})",
     R"({"jsonrpc":"2.0","id":5,"result":{"resources":[]}})"},
    {"resource templates", R"({"jsonrpc":"2.0","id":6,"method":"resources/templates/list"})",
     R"({"jsonrpc":"2.0","id":6,"result":{"resourceTemplates":[]}})"},
    {"logging",
     R"({"jsonrpc":"2.0","id":8,"method":"logging/setLevel","params":{"level":"debug"}})",
     R"({"jsonrpc":"2.0","id":8,"error":{"code":-32601,"message":"logging/setLevel"}})"},
    {"prompt", R"({"jsonrpc":"2.0","id":9,"method":"prompts/get","params":{"name":"p"}})",
     R"({"jsonrpc":"2.0","id":9,"error":{"code":-32601,"message":"prompts/get"}})"},
    {"resource", R"({"jsonrpc":"2.0","id":10,"method":"resources/read","params":{"uri":"x:y"}})",
     R"({"jsonrpc":"2.0","id":10,"error":{"code":-32601,"message":"resources/read"}})"},
    {"subscribe",
     R"({"jsonrpc":"2.0","id":11,"method":"resources/subscribe","params":{"uri":"x:y"}})",
     R"({"jsonrpc":"2.0","id":11,"error":{"code":-32601,"message":"resources/subscribe"}})"},
    {"unsubscribe", R"({"jsonrpc":"2.0","id":12,"method":"resources/unsubscribe"})",
     R"({"jsonrpc":"2.0","id":12,"error":{"code":-32601,"message":"resources/unsubscribe"}})"},
    {"task get", R"({"jsonrpc":"2.0","id":13,"method":"tasks/get","params":{"taskId":"t"}})",
     R"({"jsonrpc":"2.0","id":13,"error":{"code":-32601,"message":"tasks/get"}})"},
    {"task result", R"({"jsonrpc":"2.0","id":14,"method":"tasks/result"})",
     R"({"jsonrpc":"2.0","id":14,"error":{"code":-32601,"message":"tasks/result"}})"},
    {"task cancel", R"({"jsonrpc":"2.0","id":15,"method":"tasks/cancel"})",
     R"({"jsonrpc":"2.0","id":15,"error":{"code":-32601,"message":"tasks/cancel"}})"},
    {"task list", R"({"jsonrpc":"2.0","id":16,"method":"tasks/list"})",
     R"({"jsonrpc":"2.0","id":16,"error":{"code":-32601,"message":"tasks/list"}})"},
    {"invented", R"({"jsonrpc":"2.0","id":17,"method":"foo/bar"})",
     R"({"jsonrpc":"2.0","id":17,"error":{"code":-32601,"message":"foo/bar"}})"},
    {"method named with escapes", R"({"jsonrpc":"2.0","id":18,"method":"a\"b\u00e9"})",
     "{\"jsonrpc\":\"2.0\",\"id\":18,\"error\":{\"code\":-32601,\"message\":\"a\\\"b\xC3\xA9\"}}"},
    {"string id", R"({"jsonrpc":"2.0","id":"req-1","method":"ping"})",
     R"({"jsonrpc":"2.0","id":"req-1","result":{}})"},
    {"negative id", R"({"jsonrpc":"2.0","id":-3,"method":"ping"})",
     R"({"jsonrpc":"2.0","id":-3,"result":{}})"},
    {"largest id", R"({"jsonrpc":"2.0","id":18446744073709551615,"method":"ping"})",
     R"({"jsonrpc":"2.0","id":18446744073709551615,"result":{}})"},
    {"members in any order", R"({"method":"ping","id":19,"jsonrpc":"2.0"})",
     R"({"jsonrpc":"2.0","id":19,"result":{}})"},
    {"second initialize",
     R"({"jsonrpc":"2.0","id":20,"method":"initialize","params":{"protocolVersion":"2024-11-05","capabilities":{},"clientInfo":{"name":"other","version":"2"}}})",
     nullptr},
};

// All rows go through one server in table order, so each row also shows that the rows before it
// left the session able to answer; EXPECT keeps going after a failing row.
TEST_F(Serving, AnswersEveryRowOfTheMethodTable) {
  for (const auto& row : METHOD_TABLE) {
    SCOPED_TRACE(row.name);
    const std::string expected = row.response ? row.response : initialize_response("20");
    EXPECT_EQ(ask(row.request), expected);
  }
}

// The whole list must come in one answer: it has no nextCursor member.
TEST_F(Serving, ListsToolsSortedWithThreeMembersEach) {
  const auto response = ask(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
  ASSERT_TRUE(response.has_value());
  const std::string prefix = R"({"jsonrpc":"2.0","id":1,"result":{"tools":[)";
  ASSERT_TRUE(response->starts_with(prefix)) << *response;
  EXPECT_TRUE(response->ends_with("]}}")) << *response;
  EXPECT_EQ(response->find("nextCursor"), std::string::npos);
  // Every tool record opens with its name; the names come in byte order.
  std::vector<std::string> names;
  // The pattern also turns up inside tool schemas, so a match only counts as a tool record when
  // the name is followed directly by the description member.
  const std::string opening = R"({"name":")";
  for (auto at = response->find(opening); at != std::string::npos;
       at = response->find(opening, at + 1)) {
    const auto start = at + opening.size();
    // The name runs from just after the pattern to the next double quote.
    const auto name = response->substr(start, response->find('"', start) - start);
    // A short slice right after the name, enough to hold the description key that marks a tool
    // record.
    const auto after = response->substr(start + name.size(), 16);
    if (after.starts_with(R"(","description")")) names.push_back(name);
  }
  // Exactly 30 tools; std::is_sorted uses std::string comparison, so names must be in
  // lexicographic order by character.
  EXPECT_EQ(names.size(), 30u) << *response;
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << *response;
}

// A params or arguments member of the wrong shape, or a missing or non-string name, gives -32601
// with "tools/call". A task member is checked before the tool is looked up, so an unknown tool
// with a task gets -32603 and not "tool not found". Tool names match exactly, with case and blanks
// counted, and null arguments are read as none, so the missing required field is reported.
const Exchange TOOL_CALL_CHECKS[] = {
    {"arguments an array",
     R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_issue","arguments":["PROJ-123"]}})",
     R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"tools/call"}})"},
    {"arguments a string",
     R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_issue","arguments":"PROJ-123"}})",
     R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"tools/call"}})"},
    {"no params", R"({"jsonrpc":"2.0","id":3,"method":"tools/call"})",
     R"({"jsonrpc":"2.0","id":3,"error":{"code":-32601,"message":"tools/call"}})"},
    {"params an array", R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":["get_issue"]})",
     R"({"jsonrpc":"2.0","id":4,"error":{"code":-32601,"message":"tools/call"}})"},
    {"no name", R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"arguments":{}}})",
     R"({"jsonrpc":"2.0","id":5,"error":{"code":-32601,"message":"tools/call"}})"},
    {"name not a string", R"({"jsonrpc":"2.0","id":6,"method":"tools/call","params":{"name":7}})",
     R"({"jsonrpc":"2.0","id":6,"error":{"code":-32601,"message":"tools/call"}})"},
    {"task of a known tool",
     R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"get_issue","arguments":{"issue_id":"P-1"},"task":{"ttl":1000}}})",
     R"({"jsonrpc":"2.0","id":7,"error":{"code":-32602,"message":"Tool does not support task-based invocation"}})"},
    {"task of an unknown tool",
     R"({"jsonrpc":"2.0","id":8,"method":"tools/call","params":{"name":"no_such_tool","task":{}}})",
     R"({"jsonrpc":"2.0","id":8,"error":{"code":-32603,"message":"Task processing not implemented"}})"},
    {"unknown tool",
     R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"no_such_tool"}})",
     R"({"jsonrpc":"2.0","id":9,"error":{"code":-32602,"message":"tool not found"}})"},
    {"name with a trailing blank",
     R"({"jsonrpc":"2.0","id":10,"method":"tools/call","params":{"name":"search_issues "}})",
     R"({"jsonrpc":"2.0","id":10,"error":{"code":-32602,"message":"tool not found"}})"},
    {"name in other letter case",
     R"({"jsonrpc":"2.0","id":11,"method":"tools/call","params":{"name":"Search_Issues","arguments":null}})",
     R"({"jsonrpc":"2.0","id":11,"error":{"code":-32602,"message":"tool not found"}})"},
    {"the empty name", R"({"jsonrpc":"2.0","id":12,"method":"tools/call","params":{"name":""}})",
     R"({"jsonrpc":"2.0","id":12,"error":{"code":-32602,"message":"tool not found"}})"},
    {"arguments null read as none",
     R"({"jsonrpc":"2.0","id":13,"method":"tools/call","params":{"name":"get_issue","arguments":null}})",
     R"({"jsonrpc":"2.0","id":13,"error":{"code":-32602,"message":"failed to deserialize parameters: missing field `issue_id`"}})"},
};

// Each row must get its error line and nothing more, otherwise the next row's ask would read a
// leftover line.
TEST_F(Serving, ChecksToolCallsBeforeAnyRouteRuns) {
  for (const auto& row : TOOL_CALL_CHECKS) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ask(row.request), row.response);
  }
}

// The fifth entry is three adjacent literals joined into one array holding a single request, so a
// batch is refused. The other entries cover a jsonrpc member that is not the string "2.0", ids
// that are null, objects, arrays, booleans or fractions, a non-string method, scalar params, a
// line with no method, text after the object, and a byte that is not valid UTF-8.
const char* const UNREADABLE_LINES[] = {
    "hello",
    "{",
    "{}",
    "[]",
    "["
    R"({"jsonrpc":"2.0","id":1,"method":"ping"})"
    "]",
    "42",
    "\"ping\"",
    R"({"jsonrpc":"1.0","id":1,"method":"ping"})",
    R"({"id":1,"method":"ping"})",
    R"({"jsonrpc":2.0,"id":1,"method":"ping"})",
    R"({"jsonrpc":"2.0","id":null,"method":"ping"})",
    R"({"jsonrpc":"2.0","id":{"a":1},"method":"ping"})",
    R"({"jsonrpc":"2.0","id":[1],"method":"ping"})",
    R"({"jsonrpc":"2.0","id":true,"method":"ping"})",
    R"({"jsonrpc":"2.0","id":1.5,"method":"ping"})",
    R"({"jsonrpc":"2.0","id":1,"method":5})",
    R"({"jsonrpc":"2.0","id":1,"method":"ping","params":5})",
    R"({"jsonrpc":"2.0","id":1})",
    R"({"jsonrpc":"2.0","method":"ping"} trailing)",
    "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"p\xFFng\"}",
};

// The ping after each line shows that the parse error was the only answer and that reading goes
// on.
TEST_F(Serving, AnswersUnreadableLinesWithTheParseErrorAndReadsOn) {
  for (const char* line : UNREADABLE_LINES) {
    SCOPED_TRACE(line);
    EXPECT_EQ(ask(line), PARSE_ERROR);
    EXPECT_EQ(ask(PING_7), PONG_7);
  }
}

// Notifications, including a ping without an id, and responses from the peer, even an error whose
// id is null, all get no answer.
TEST_F(Serving, SendsNothingForNotificationsAndPeerResponses) {
  const char* const silent[] = {
      R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
      R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":99}})",
      R"({"jsonrpc":"2.0","method":"notifications/cancelled"})",
      R"({"jsonrpc":"2.0","method":"notifications/roots/list_changed","params":[]})",
      R"({"jsonrpc":"2.0","method":"ping"})",
      R"({"jsonrpc":"2.0","id":5,"result":{"roots":[]}})",
      R"({"jsonrpc":"2.0","id":"s-1","error":{"code":-32601,"message":"no"}})",
      R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})",
  };
  // Sent without reading anything back; if any of them drew an answer, the ask below would read
  // that line in place of the pong.
  for (const char* line : silent) server_->send_line(line);
  // The next line out is the answer to the ping sent after them all.
  EXPECT_EQ(ask(PING_7), PONG_7);
}

TEST(Framing, ByteOrderMarkCarriageReturnsAndEmptyLines) {
  auto server = start_plovane(Launch{}.with("PLV_LOG", ""));
  // A byte order mark at the very start of the stream is skipped; the CRLF ending and the empty
  // lines after it draw no answer.
  server->write("\xEF\xBB\xBF" + initialize_request() + "\r\n\r\n\n");
  EXPECT_EQ(server->out().read_line(PROMPTLY), initialize_response());
  // Two requests in one write, the second cut in two writes.
  server->write(std::string(PING_7) + "\r\n" + R"({"jsonrpc":"2.0","id":8,)");
  server->write(R"("method":"ping"})"
                "\n");
  EXPECT_EQ(server->out().read_line(PROMPTLY), PONG_7);
  EXPECT_EQ(server->out().read_line(PROMPTLY), R"({"jsonrpc":"2.0","id":8,"result":{}})");
  // A mark anywhere else is not skipped.
  server->send_line("\xEF\xBB\xBF" + std::string(PING_7));
  EXPECT_EQ(server->out().read_line(PROMPTLY), PARSE_ERROR);
  // The last line needs no line end.
  server->write(PING_7);
  server->close_input();
  EXPECT_EQ(server->out().read_line(PROMPTLY), PONG_7);
  EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
}

TEST(Robustness, APeerThatClosesStandardOutputDoesNotKillTheServer) {
  auto server = start_plovane(Launch{}.with("PLV_LOG", ""));
  ASSERT_TRUE(complete_handshake(*server));
  // Closing the test's end of standard output leaves every later write failing.
  server->close_output();
  // Each answer now meets a closed pipe; the server reads on to the end of its input.
  for (int id = 1; id <= 3; ++id) {
    server->send_line(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"ping"})");
  }
  // A call with no arguments, whose error answer also meets the closed pipe.
  server->send_line(
      R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"get_issue"}})");
  server->close_input();
  // Exit 0 and, with the log off, an empty standard error: the failed writes neither killed the
  // process nor cut its reading short.
  EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
  EXPECT_EQ(server->err().read_to_end(PROMPTLY), "");
}

TEST_F(Serving, SurvivesHugeLines) {
  // A request of many megabytes is read like any other.
  const std::string big_text(24 << 20, 'x');
  // The 24 MiB blob sits in the ping's _meta, and the answer is the plain pong.
  EXPECT_EQ(ask(R"({"jsonrpc":"2.0","id":7,"method":"ping","params":{"_meta":{"blob":")" +
                big_text + R"("}}})"),
            PONG_7);
  // Past the line limit the line is dropped unread and answered with the parse error.
  const std::string huge(80 << 20, '[');
  // 80 MiB of brackets, past the line limit; the pong below shows reading resumes at the next
  // line.
  EXPECT_EQ(ask(huge), PARSE_ERROR);
  // Deep nesting within the limit is refused by the reader, not by the stack.
  EXPECT_EQ(ask(std::string(1 << 20, '[') + std::string(1 << 20, ']')), PARSE_ERROR);
  EXPECT_EQ(ask(PING_7), PONG_7);
}

// A fixed seed gives the same 100000 bytes on every run, so a failure can be reproduced.
TEST_F(Serving, SurvivesBinaryGarbage) {
  std::mt19937 random(20240501);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string garbage;
  for (int i = 0; i < 100000; ++i) garbage += static_cast<char>(byte(random));
  // The pieces between newlines, plus the last piece, which the appended newline ends.
  const auto lines = std::count(garbage.begin(), garbage.end(), '\n') + 1;
  server_->write(garbage + "\n");
  server_->send_line(PING_7);
  // Lines are taken in order: every answer before the ping's is the parse error (empty pieces
  // get none at all).
  long parse_errors = 0;
  // At most `lines` parse errors and then the pong, so `lines` + 1 reads suffice; running out of
  // lines, or any other line, fails the test.
  for (long i = 0; i <= lines; ++i) {
    const auto line = server_->out().read_line(PROMPTLY);
    ASSERT_TRUE(line.has_value());
    if (*line == PONG_7) break;
    ASSERT_EQ(*line, PARSE_ERROR);
    ++parse_errors;
  }
  // Some pieces must be readable as lines the server refuses; there can be no more parse errors
  // than pieces.
  EXPECT_GT(parse_errors, 0);
  EXPECT_LE(parse_errors, lines);
  // The session still serves after the garbage and its answers.
  EXPECT_EQ(ask(PING_7), PONG_7);
}

}  // namespace
}  // namespace e2e
