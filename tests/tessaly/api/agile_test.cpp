#include "tessaly/src/api/agile.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/run.h"

namespace tessaly::api {
namespace {

using client::ClientError;
using client::TrackerClient;
using fixtures::reply;

using BoardResult = std::expected<model::AgileBoard, ClientError>;
using BoardListResult = std::expected<std::vector<model::AgileBoard>, ClientError>;
using SprintListResult = std::expected<std::vector<model::Sprint>, ClientError>;
using NothingResult = std::expected<void, ClientError>;

constexpr std::string_view BOARDS_TARGET = "/api/agiles?fields=id,name&$top=100&$skip=0";
constexpr std::string_view BOARDS_BODY =
    R"([{"id": "1-1", "name": "Team"}, {"id": "1-2", "name": "Team"},)"
    R"( {"id": "1-3", "name": "Ops "}, {"name": "a b", "id": "1/4"}])";

std::string sprints_target(std::string_view encoded_board_id, std::size_t skip) {
  return "/api/agiles/" + std::string(encoded_board_id) +
         "/sprints?fields=id,name,isCurrent,start,finish&$top=100&$skip=" + std::to_string(skip);
}

// `count` sprints numbered from `first`, the first of them current and with a start.
std::string sprint_page(std::size_t first, std::size_t count) {
  std::string page = "[";
  for (std::size_t i = first; i < first + count; ++i) {
    if (i != first) page += ",";
    page +=
        R"({"id": "s)" + std::to_string(i) + R"(", "name": "Sprint )" + std::to_string(i) + "\"";
    if (i == first) page += R"(, "isCurrent": true, "start": 1700000000000, "finish": null)";
    page += "}";
  }
  return page + "]";
}

class BoardOperations : public testing::Test {
 protected:
  fixtures::FakeTracker tracker_;
  std::shared_ptr<const TrackerClient> client_ = TrackerClient::create(tracker_.base_url(), "t");
  asio::io_context io_;

  template <class T>
  T run(asio::awaitable<T> operation) {
    std::optional<T> out = fixtures::run(io_, std::move(operation));
    if (!out) {
      ADD_FAILURE() << "the operation never completed";
      return std::unexpected(ClientError::message("never completed"));
    }
    return std::move(*out);
  }

  std::vector<std::string> targets() {
    std::vector<std::string> targets;
    for (const auto& request : tracker_.take_requests()) {
      EXPECT_EQ(request.method, "GET");
      targets.push_back(request.target);
    }
    return targets;
  }
};

TEST_F(BoardOperations, FetchAgileBoardsReadsTheListInOrder) {
  tracker_.script("GET", std::string(BOARDS_TARGET), {reply(200, std::string(BOARDS_BODY))});
  const BoardListResult boards = run(fetch_agile_boards(*client_));
  ASSERT_TRUE(boards) << boards.error().to_string();
  EXPECT_EQ(*boards, (std::vector<model::AgileBoard>{
                         {"1-1", "Team"}, {"1-2", "Team"}, {"1-3", "Ops "}, {"1/4", "a b"}}));
  EXPECT_EQ(targets(), std::vector<std::string>{std::string(BOARDS_TARGET)});

  tracker_.script("GET", std::string(BOARDS_TARGET), {reply(200, R"([{"id": "1-1"}])")});
  const BoardListResult nameless = run(fetch_agile_boards(*client_));
  ASSERT_FALSE(nameless);
  EXPECT_EQ(nameless.error().to_string(), "decode response from " + tracker_.url(BOARDS_TARGET) +
                                              ": missing field `name` at line 1 column 14");
}

struct LookupCase {
  std::string_view name;
  std::optional<std::string_view> id;  // absent: not found
};

constexpr LookupCase LOOKUP_CASES[] = {
    {"Team", "1-1"},         // the first of two boards of that name
    {"Ops ", "1-3"},         // its trailing space is part of the name
    {"a b", "1/4"},          //
    {"team", std::nullopt},  // letter case counts
    {"Team ", std::nullopt}, {" Team", std::nullopt}, {"Ops", std::nullopt}, {"", std::nullopt},
};

TEST_F(BoardOperations, FindBoardByNameTakesTheFirstExactMatch) {
  tracker_.script("GET", std::string(BOARDS_TARGET), {reply(200, std::string(BOARDS_BODY))});
  for (const LookupCase& c : LOOKUP_CASES) {
    SCOPED_TRACE(c.name);
    const BoardResult board = run(find_board_by_name(*client_, c.name));
    if (c.id) {
      ASSERT_TRUE(board) << board.error().to_string();
      EXPECT_EQ(board->id, *c.id);
      EXPECT_EQ(board->name, c.name);
    } else {
      ASSERT_FALSE(board);
      EXPECT_TRUE(std::holds_alternative<ClientError::BoardNotFound>(board.error().kind()));
      EXPECT_EQ(board.error().to_string(), "board '" + std::string(c.name) + "' not found");
    }
    // Fetched anew on every lookup.
    EXPECT_EQ(targets(), std::vector<std::string>{std::string(BOARDS_TARGET)});
  }
}

struct PagingCase {
  std::size_t sprints;
  std::size_t pages;  // requests made: a full page is always followed by another
};

constexpr PagingCase PAGING_CASES[] = {{0, 1}, {1, 1}, {99, 1}, {100, 2}, {101, 2}, {250, 3}};

TEST_F(BoardOperations, FetchBoardSprintsReadsPagesUntilOneIsShort) {
  for (const PagingCase& c : PAGING_CASES) {
    SCOPED_TRACE(c.sprints);
    std::vector<std::string> expected_targets;
    for (std::size_t page = 0; page < c.pages; ++page) {
      const std::size_t skip = page * SPRINT_PAGE_SIZE;
      const std::size_t count = std::min(c.sprints - skip, SPRINT_PAGE_SIZE);
      expected_targets.push_back(sprints_target("a%2Fb", skip));
      tracker_.script("GET", expected_targets.back(), {reply(200, sprint_page(skip, count))});
    }
    const SprintListResult sprints = run(fetch_board_sprints(*client_, "a/b"));
    ASSERT_TRUE(sprints) << sprints.error().to_string();
    EXPECT_EQ(targets(), expected_targets);
    ASSERT_EQ(sprints->size(), c.sprints);
    for (std::size_t i = 0; i < c.sprints; ++i) {
      const model::Sprint& sprint = (*sprints)[i];
      // Appended, not "s" + text: g++ 12 warns falsely (-Wrestrict) on the inlined insert.
      ASSERT_EQ(sprint.id, std::string("s").append(std::to_string(i))) << "out of order";
      EXPECT_FALSE(sprint.archived);
      EXPECT_EQ(sprint.is_current, i % SPRINT_PAGE_SIZE == 0);
    }
  }
}

TEST_F(BoardOperations, AFailingLaterPageFailsTheWholeListing) {
  tracker_.script("GET", sprints_target("1-1", 0), {reply(200, sprint_page(0, 100))});
  tracker_.script("GET", sprints_target("1-1", 100), {reply(403, "forbidden")});
  const SprintListResult sprints = run(fetch_board_sprints(*client_, "1-1"));
  ASSERT_FALSE(sprints);
  EXPECT_EQ(sprints.error().to_string(),
            "HTTP 403 from " + tracker_.url(sprints_target("1-1", 100)) + ": forbidden");
  EXPECT_EQ(targets(),
            (std::vector<std::string>{sprints_target("1-1", 0), sprints_target("1-1", 100)}));

  tracker_.script("GET", sprints_target("1-1", 100), {reply(200, R"([{"isCurrent": null}])")});
  const SprintListResult undecodable = run(fetch_board_sprints(*client_, "1-1"));
  ASSERT_FALSE(undecodable);
  EXPECT_EQ(undecodable.error().to_string(),
            "decode response from " + tracker_.url(sprints_target("1-1", 100)) +
                ": invalid type: null, expected a boolean at line 1 column 19");
}

TEST_F(BoardOperations, SprintsByBoardNameUseTheBoardFound) {
  tracker_.script("GET", std::string(BOARDS_TARGET), {reply(200, std::string(BOARDS_BODY))});
  tracker_.script("GET", sprints_target("1%2F4", 0), {reply(200, sprint_page(0, 2))});
  const SprintListResult sprints = run(fetch_sprints_by_board_name(*client_, "a b"));
  ASSERT_TRUE(sprints) << sprints.error().to_string();
  EXPECT_EQ(*sprints,
            (std::vector<model::Sprint>{
                {.id = "s0", .name = "Sprint 0", .is_current = true, .start = 1700000000000},
                {.id = "s1", .name = "Sprint 1"}}));
  EXPECT_EQ(targets(),
            (std::vector<std::string>{std::string(BOARDS_TARGET), sprints_target("1%2F4", 0)}));

  const SprintListResult missing = run(fetch_sprints_by_board_name(*client_, "A B"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().to_string(), "board 'A B' not found");
  EXPECT_EQ(targets(), std::vector<std::string>{std::string(BOARDS_TARGET)});

  tracker_.script("GET", std::string(BOARDS_TARGET), {reply(500, "down")});
  const SprintListResult down = run(fetch_sprints_by_board_name(*client_, "a b"));
  ASSERT_FALSE(down);
  EXPECT_EQ(down.error().to_string(), "HTTP 500 from " + tracker_.url(BOARDS_TARGET) + ": down");
  EXPECT_EQ(targets().size(), 3u);  // the board list, tried three times; no sprint request
}

struct SprintCheckCase {
  std::string_view what;
  std::string_view board;
  std::string_view sprint;
  std::vector<std::string> issues;
  std::string_view message;
};

TEST_F(BoardOperations, AddToSprintChecksInOrderBeforeAnyRequest) {
  const SprintCheckCase cases[] = {
      {"all missing: the board is tested first", " ", "", {}, "board name is required"},
      {"board of an ideographic space", "\xE3\x80\x80", "S1", {"A-1"}, "board name is required"},
      {"blank sprint", "Team", "\t\n", {"A-1"}, "sprint name is required"},
      {"no issues", "Team", "S1", {}, "at least one issue id is required"},
  };
  for (const SprintCheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    const NothingResult added = run(add_to_sprint(*client_, c.board, c.sprint, c.issues));
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().to_string(), c.message);
    EXPECT_TRUE(tracker_.take_requests().empty());
  }
}

TEST_F(BoardOperations, AddToSprintSendsOneCommandWithTheNamesAsGiven) {
  tracker_.script("POST", "/api/commands", {reply(200, R"({"query": "whatever"})")});
  const std::vector<std::string> issues{"A-1", " ", "B-2"};
  const NothingResult added = run(add_to_sprint(*client_, "Team ", " S\"1", issues));
  ASSERT_TRUE(added) << added.error().to_string();
  const auto requests = tracker_.take_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/api/commands");
  EXPECT_EQ(requests[0].body,
            R"({"query":"Board {Team } { S\"1}","issues":[{"idReadable":"A-1"},{"idReadable":" "},)"
            R"({"idReadable":"B-2"}]})");
}

TEST_F(BoardOperations, AddToSprintPassesTheCommandFailureOnUnretried) {
  tracker_.script("POST", "/api/commands", {reply(500, R"({"error":"no sprint"})")});
  const NothingResult added = run(add_to_sprint(*client_, "Team", "S9", {"A-1"}));
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error().to_string(),
            "HTTP 500 from " + tracker_.url("/api/commands") + R"(: {"error":"no sprint"})");
  EXPECT_EQ(tracker_.take_requests().size(), 1u);
}

}  // namespace
}  // namespace tessaly::api
