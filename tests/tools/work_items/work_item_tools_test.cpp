/*
 * Tests the work item tools against a scripted fake tracker. Each test scripts replies on
 * tracker_, runs a tool through client_, and checks either the rendered text or the ProtocolError.
 * It then reads back the requests the fake recorded. Listing covers rendering, an empty list and a
 * decode failure. Adding covers the request sent and the confirmation, plus the checks that reject
 * input before anything is sent. Deleting covers success and an HTTP error.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/tools/work_items/tools.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/tessaly/client/tracker_test.h"

namespace plovane::tools {
namespace {

using fixtures::reply;

// The GET is scripted on this exact target, so the list tool must ask for these fields and the
// first page of 100 items.
constexpr std::string_view LIST =
    "/api/issues/PROJ-1/timeTracking/workItems?fields=id,date,duration(minutes,presentation),"
    "author(login,fullName),text&$top=100&$skip=0";
// Both add cases expect this query appended to the POST path.
constexpr std::string_view POST_FIELDS = "?fields=date,duration(minutes),author(login),text";

// The tests use tracker_ and client_ from TrackerTest; this class only names the suite.
class WorkItemTools : public tessaly::client::TrackerTest {};

TEST_F(WorkItemTools, ListWorkItemsRendersEachItemWithItsWriter) {
  // The second item lacks most fields and puts text before id, so its rendering shows the defaults
  // and the output field order.
  tracker_.script("GET", std::string(LIST), {reply(200, R"([
    {"id": "8-1", "date": 1700000000000, "duration": {"minutes": 90, "presentation": "1h 30m"},
     "author": {"login": "ann", "fullName": "Ann"}, "text": "Review", "type": null},
    {"text": "", "id": "8-2"}
  ])")});
  const ToolText text = run(run_list_work_items({.issue_id = "PROJ-1"}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  // Output is two-space indented JSON with a fixed order: id, date, duration, author, text. The
  // input's "type" is dropped, and missing numbers and strings render as 0 and "".
  EXPECT_EQ(*text,
            "[\n"
            "  {\n"
            "    \"id\": \"8-1\",\n"
            "    \"date\": 1700000000000,\n"
            "    \"duration\": {\n"
            "      \"minutes\": 90,\n"
            "      \"presentation\": \"1h 30m\"\n"
            "    },\n"
            "    \"author\": {\n"
            "      \"login\": \"ann\",\n"
            "      \"fullName\": \"Ann\"\n"
            "    },\n"
            "    \"text\": \"Review\"\n"
            "  },\n"
            "  {\n"
            "    \"id\": \"8-2\",\n"
            "    \"date\": 0,\n"
            "    \"duration\": {\n"
            "      \"minutes\": 0,\n"
            "      \"presentation\": \"\"\n"
            "    },\n"
            "    \"author\": {\n"
            "      \"login\": \"\",\n"
            "      \"fullName\": \"\"\n"
            "    },\n"
            "    \"text\": \"\"\n"
            "  }\n"
            "]");

  // An empty array renders as a bare [] with no line breaks.
  tracker_.script("GET", std::string(LIST), {reply(200, "[]")});
  const ToolText none = run(run_list_work_items({.issue_id = "PROJ-1"}, *client_));
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_EQ(*none, "[]");

  // An object where an array is expected fails to decode. The error is -32603 with the full URL
  // and the decoder's message.
  tracker_.script("GET", std::string(LIST), {reply(200, "{}")});
  const ToolText undecodable = run(run_list_work_items({.issue_id = "PROJ-1"}, *client_));
  ASSERT_FALSE(undecodable);
  EXPECT_EQ(undecodable.error(),
            (plv::mcp::ProtocolError{-32603, "decode response from " + tracker_.url(LIST) +
                                                 ": invalid type: map, expected a sequence at "
                                                 "line 1 column 0"}));
}

struct AddCase {
  std::string_view issue_id;
  std::uint32_t minutes;
  std::string_view description;
  std::string_view path;
  std::string_view body;
  std::string_view confirmation;
};

TEST_F(WorkItemTools, AddWorkItemConfirmsWithTheMinutesAsANumber) {
  constexpr AddCase CASES[] = {
      {"PROJ-1", 90, "Review", "/api/issues/PROJ-1/timeTracking/workItems",
       R"({"duration":{"presentation":"90m"},"text":"Review"})",
       "{\n  \"ok\": true,\n  \"issue_id\": \"PROJ-1\",\n  \"minutes\": 90\n}"},
      // Blanks are sent as they are; the id is encoded in the path but echoed unencoded.
      {"a/b", 4294967295u, "  ", "/api/issues/a%2Fb/timeTracking/workItems",
       R"({"duration":{"presentation":"4294967295m"},"text":"  "})",
       "{\n  \"ok\": true,\n  \"issue_id\": \"a/b\",\n  \"minutes\": 4294967295\n}"},
  };
  // Both cases get the same 201 reply. The confirmation is built from the inputs, not from this
  // reply body.
  tracker_.answer_always(reply(201, R"({"date": 1})"));
  for (const AddCase& c : CASES) {
    SCOPED_TRACE(c.body);
    // Minutes go out as a presentation string such as "90m" but come back as a number. 4294967295,
    // the largest uint32, is written in full in both places.
    const ToolText text = run(run_add_work_item({.issue_id = std::string(c.issue_id),
                                                 .minutes = c.minutes,
                                                 .description = std::string(c.description)},
                                                *client_));
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(*text, c.confirmation);
    // Each case expects exactly one request. So the second case passes only if the first case's
    // request is no longer returned.
    const auto requests = tracker_.take_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, std::string(c.path) + std::string(POST_FIELDS));
    EXPECT_EQ(requests[0].body, c.body);
  }
}

struct CheckCase {
  std::uint32_t minutes;
  std::string_view description;
  std::string_view error;
};

// The case with 0 minutes and an empty description reports the minutes error, so minutes are
// checked before the description.
TEST_F(WorkItemTools, AddWorkItemChecksSendNothing) {
  constexpr CheckCase CASES[] = {
      {0, "", "minutes must be positive"},
      {0, "Review", "minutes must be positive"},
      {15, "", "description is required"},
  };
  tracker_.answer_always(reply(200, "{}"));
  for (const CheckCase& c : CASES) {
    SCOPED_TRACE(c.error);
    const ToolText text = run(run_add_work_item(
        {.issue_id = "PROJ-1", .minutes = c.minutes, .description = std::string(c.description)},
        *client_));
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), (plv::mcp::ProtocolError{-32603, std::string(c.error)}));
  }
  // No case reached the tracker, even though a reply was ready for any request.
  EXPECT_TRUE(tracker_.take_requests().empty());
}

TEST_F(WorkItemTools, DeleteWorkItemConfirmsWithTheWorkItemId) {
  const std::string target = "/api/issues/PROJ-1/timeTracking/workItems/4-7";
  tracker_.script("DELETE", target, {reply(200)});
  const ToolText text =
      run(run_delete_work_item({.issue_id = "PROJ-1", .work_item_id = "4-7"}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text, "{\n  \"ok\": true,\n  \"deleted_work_item_id\": \"4-7\"\n}");
  auto requests = tracker_.take_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "DELETE");
  EXPECT_EQ(requests[0].target, target);

  // A 404 becomes -32603 carrying the status, the URL and the raw reply body. The request was
  // still sent once.
  tracker_.script("DELETE", target, {reply(404, "gone already")});
  const ToolText missing =
      run(run_delete_work_item({.issue_id = "PROJ-1", .work_item_id = "4-7"}, *client_));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            (plv::mcp::ProtocolError{-32603,
                                     "HTTP 404 from " + tracker_.url(target) + ": gone already"}));
  EXPECT_EQ(tracker_.take_requests().size(), 1u);
}

}  // namespace
}  // namespace plovane::tools
