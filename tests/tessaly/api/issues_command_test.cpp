/*
 * Checks that run_command posts one JSON body to /api/commands, with the command as query and one
 * idReadable entry per id in the given order. Also checks that a failing answer is reported after
 * a single request.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tessaly/src/api/issue_command.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/tessaly/client/tracker_test.h"

namespace tessaly::api {
namespace {

using fixtures::reply;

struct CommandCase {
  std::string_view what;
  std::string_view command;
  std::vector<std::string> ids;
  std::string_view body;
};

class RunCommand : public client::TrackerTest {};

TEST_F(RunCommand, SendsTheCommandAndTheIdsInOrder) {
  // Neither the command nor the ids are trimmed or filtered. The blank id " " is still sent,
  // quotes are escaped, and no ids give an empty issues array.
  const CommandCase cases[] = {
      {"one id",
       "State Fixed",
       {"A-1"},
       R"({"query":"State Fixed","issues":[{"idReadable":"A-1"}]})"},
      {"several ids, untrimmed",
       " tag \"x\" ",
       {"B-2", " A-1", " "},
       R"({"query":" tag \"x\" ","issues":[{"idReadable":"B-2"},{"idReadable":" A-1"},)"
       R"({"idReadable":" "}]})"},
      {"empty command, no ids", "", {}, R"({"query":"","issues":[]})"},
  };
  // The answer's body is dropped, once it is known to be the tracker's.
  tracker_.script("POST", "/api/commands", {reply(200, R"({"query":"ignored"})")});
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The same scripted 200 serves every case.
    const auto applied = run(run_command(*client_, c.command, c.ids));
    EXPECT_TRUE(applied) << applied.error().to_string();
    const auto requests = tracker_.take_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/api/commands");
    EXPECT_EQ(requests[0].body, c.body);
  }
}

TEST_F(RunCommand, AFailureIsTheTrackersAndIsNotRepeated) {
  tracker_.script("POST", "/api/commands", {reply(502, R"({"error":"bad command"})")});
  const std::vector<std::string> ids{"A-1"};
  const auto applied = run(run_command(*client_, "Nonsense", ids));
  ASSERT_FALSE(applied);
  // The tracker's error body appears verbatim after the URL.
  EXPECT_EQ(applied.error().to_string(),
            "HTTP 502 from " + tracker_.url("/api/commands") + R"(: {"error":"bad command"})");
  // Exactly one POST: the failed command is not sent again.
  EXPECT_EQ(tracker_.take_requests().size(), 1u);
}

}  // namespace
}  // namespace tessaly::api
