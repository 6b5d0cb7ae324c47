// Every list the operations read is whole: past the tracker's default page, page by page, and
// stopped with a clear error when the tracker keeps answering the same page.

#include <gtest/gtest.h>

#include <asio/awaitable.hpp>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaly/src/api/agile.h"
#include "tessaly/src/api/issue_activities.h"
#include "tessaly/src/api/issue_detail.h"
#include "tessaly/src/api/issue_metadata.h"
#include "tessaly/src/api/issue_search.h"
#include "tessaly/src/api/projects.h"
#include "tessaly/src/api/work_items.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/paged_list.h"
#include "tests/tessaly/client/tracker_test.h"

namespace tessaly::api {
namespace {

using client::ClientError;
using client::TrackerClient;
using fixtures::page_target;
using fixtures::reply;

using Count = std::expected<std::size_t, ClientError>;

// Counts the entries of a decoded list; the overload below counts an IssueLinks result through its
// links member.
template <class List>
std::size_t size_of(const List& list) {
  return list.size();
}
std::size_t size_of(const IssueLinks& links) { return links.links.size(); }

// Turns any list operation into its entry count, so every operation fits one table signature; an
// error passes through unchanged.
template <class List>
asio::awaitable<Count> count(asio::awaitable<std::expected<List, ClientError>> operation) {
  auto list = co_await std::move(operation);
  if (!list) co_return std::unexpected(std::move(list).error());
  co_return size_of(*list);
}

// One list operation: its path without the paging parameters, and a reader that returns its count.
struct ListCase {
  std::string_view what;
  std::string_view target;  // the list's path, before the paging parameters
  asio::awaitable<Count> (*read)(const TrackerClient&);
};

// Every paged list operation, on fixed ids such as board 1-1 and issue A-1; the later tests use
// LISTS[0] and LISTS[1], projects and agile boards, so the order of the first two matters.
const ListCase LISTS[] = {
    {"projects",
     "/api/admin/projects?fields=id,shortName,name,description,archived,"
     "leader(id,login,fullName,email,banned)",
     [](const TrackerClient& c) { return count(fetch_projects(c)); }},
    {"agile boards", "/api/agiles?fields=id,name",
     [](const TrackerClient& c) { return count(fetch_agile_boards(c)); }},
    {"sprints of a board", "/api/agiles/1-1/sprints?fields=id,name,isCurrent,start,finish",
     [](const TrackerClient& c) { return count(fetch_board_sprints(c, "1-1")); }},
    {"comments", "/api/issues/A-1/comments?fields=id,created,updated,text,author(login,fullName)",
     [](const TrackerClient& c) { return count(fetch_issue_comments(c, "A-1")); }},
    {"work items of the detail",
     "/api/issues/A-1/timeTracking/workItems?fields=date,duration(minutes,presentation),"
     "author(login,fullName),text",
     [](const TrackerClient& c) { return count(fetch_issue_work_items(c, "A-1")); }},
    {"sprints of an issue",
     "/api/issues/A-1/sprints?fields=id,name,isCurrent,start,finish,archived",
     [](const TrackerClient& c) { return count(fetch_issue_sprints(c, "A-1")); }},
    {"links",
     "/api/issues/A-1/links?fields=linkType(name,localizedName,sourceToTarget,targetToSource,"
     "directed),issues(idReadable,summary,resolved)",
     [](const TrackerClient& c) { return count(fetch_issue_links(c, "A-1")); }},
    {"attachments",
     "/api/issues/A-1/attachments?fields=id,name,url,size,mimeType,created,author(login,fullName)",
     [](const TrackerClient& c) { return count(fetch_issue_attachments(c, "A-1")); }},
    {"sprints of an issue found by a search", "/api/issues/A-1/sprints?fields=id,name",
     [](const TrackerClient& c) { return count(fetch_issue_sprint_refs(c, "A-1")); }},
    {"link types",
     "/api/issueLinkTypes?fields=name,localizedName,sourceToTarget,targetToSource,directed",
     [](const TrackerClient& c) { return count(fetch_link_types(c)); }},
    {"work items",
     "/api/issues/A-1/timeTracking/workItems?fields=id,date,duration(minutes,presentation),"
     "author(login,fullName),text",
     [](const TrackerClient& c) { return count(fetch_work_items(c, "A-1")); }},
    {"activities",
     "/api/issues/A-1/activities?fields=id,timestamp,author(login,fullName),category(id),"
     "field(name,customField(name)),added(name,id,localizedName,shortName,text),"
     "removed(name,id,localizedName,shortName,text)",
     [](const TrackerClient& c) { return count(fetch_issue_activities(c, "A-1", 4294967295u)); }},
};

// `count` entries that read as any of the listed records: each is told apart by its id.
std::vector<std::string> entries(std::size_t count) {
  std::vector<std::string> made;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    // Each entry's id, name and shortName share the number i, so a lookup by name or short name
    // can be checked by id: entry 145 has id e145, name N145 and short name P145.
    made.push_back(R"({"id": "e)" + n + R"(", "name": "N)" + n + R"(", "shortName": "P)" + n +
                   R"("})");
  }
  return made;
}

// Uses the tracker, client, run and targets() of TrackerTest unchanged.
class WholeLists : public client::TrackerTest {};

// 150 entries take two page requests, offsets 0 and 100; 41 take one, since a page shorter than
// 100 ends the list.
TEST_F(WholeLists, EveryListIsReadPastTheTrackersDefaultPage) {
  for (const ListCase& c : LISTS) {
    SCOPED_TRACE(c.what);
    fixtures::script_list(tracker_, c.target, entries(150));
    const Count read = run(c.read(*client_));
    ASSERT_TRUE(read) << read.error().to_string();
    EXPECT_EQ(*read, 150u);
    EXPECT_EQ(targets(), fixtures::page_targets(c.target, 150));

    fixtures::script_list(tracker_, c.target, entries(41));
    const Count short_list = run(c.read(*client_));
    ASSERT_TRUE(short_list) << short_list.error().to_string();
    EXPECT_EQ(*short_list, 41u);
    EXPECT_EQ(targets(), std::vector<std::string>{page_target(c.target, 0)});
  }
}

// The second page answers with the same 100 entries as the first, so reading stops with an error
// naming the URL of the repeated page, after exactly two requests, instead of asking on.
TEST_F(WholeLists, EveryListStopsWhenTheTrackerRepeatsAPage) {
  const std::string full_page = fixtures::json_list(entries(100), 0, 100);
  for (const ListCase& c : LISTS) {
    SCOPED_TRACE(c.what);
    tracker_.script("GET", page_target(c.target, 0), {reply(200, full_page)});
    tracker_.script("GET", page_target(c.target, 100), {reply(200, full_page)});
    const Count read = run(c.read(*client_));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().to_string(), "paging stopped at " +
                                            tracker_.url(page_target(c.target, 100)) +
                                            ": the tracker answered the same page again");
    EXPECT_EQ(targets().size(), 2u);
  }
}

// The State field sits at index 119, on the second page at offset 100, so the states are found
// only if the custom fields are read past the first page; short name P1 resolves to id e1 from a
// three-entry project list.
TEST_F(WholeLists, AStateFieldPastTheTrackersDefaultPageIsFound) {
  fixtures::script_list(tracker_, LISTS[0].target, entries(3));
  // The project's custom fields: the State field is the 120th, past the tracker's default page.
  std::vector<std::string> custom_fields;
  for (std::size_t i = 0; i < 150; ++i) {
    const std::string name = i == 119 ? "State" : "Field " + std::to_string(i);
    custom_fields.push_back(R"({"field": {"name": ")" + name +
                            R"("}, "bundle": {"values": [{"name": "Open"}, {"name": "Done"}]}})");
  }
  const std::string fields_path =
      "/api/admin/projects/e1/customFields?fields=field(name),"
      "bundle(values(name,description,isResolved))";
  fixtures::script_list(tracker_, fields_path, custom_fields);
  const auto states = run(fetch_project_states(*client_, "P1"));
  ASSERT_TRUE(states) << states.error().to_string();
  ASSERT_EQ(states->size(), 2u);
  EXPECT_EQ((*states)[0].name, "Open");
  EXPECT_EQ((*states)[1].name, "Done");
  // One project-list page, then both custom-field pages.
  std::vector<std::string> expected{page_target(LISTS[0].target, 0)};
  for (const std::string& page : fixtures::page_targets(fields_path, 150)) expected.push_back(page);
  EXPECT_EQ(targets(), expected);
}

// Lookups by name read every page: P145 and N145 sit on the second page, and P150 lies past the
// 150 entries, so it misses.
TEST_F(WholeLists, LookupsByNameSeeTheWholeList) {
  fixtures::script_list(tracker_, LISTS[0].target, entries(150));
  const auto project = run(find_project_by_short_name(*client_, "P145"));
  ASSERT_TRUE(project) << project.error().to_string();
  EXPECT_EQ(project->id, "e145");
  const auto missing = run(resolve_project(*client_, "P150"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().to_string(), "project 'P150' not found");

  // The board lookup by name, and the sprints of the board it finds, follow the same whole-list
  // reading.
  fixtures::script_list(tracker_, LISTS[1].target, entries(150));
  const auto board = run(find_board_by_name(*client_, "N145"));
  ASSERT_TRUE(board) << board.error().to_string();
  EXPECT_EQ(board->id, "e145");
  // The sprints path carries e145, the id of the board found by name.
  const std::string sprints = "/api/agiles/e145/sprints?fields=id,name,isCurrent,start,finish";
  fixtures::script_list(tracker_, sprints, entries(3));
  const auto found = run(fetch_sprints_by_board_name(*client_, "N145"));
  ASSERT_TRUE(found) << found.error().to_string();
  EXPECT_EQ(found->size(), 3u);
  (void)targets();

  // A later page that fails fails a lookup that reaches it with that page's error; one found
  // before it never asks for it.
  tracker_.script("GET", page_target(LISTS[0].target, 100), {reply(403, "no")});
  // P1 is on the first page, so the lookup ends there and never asks for the failing second page.
  const auto before_it = run(find_project_by_short_name(*client_, "P1"));
  ASSERT_TRUE(before_it) << before_it.error().to_string();
  EXPECT_EQ(targets(), std::vector<std::string>{page_target(LISTS[0].target, 0)});
  // P145 needs the second page, whose 403 becomes the lookup's error.
  const auto refused = run(find_project_by_short_name(*client_, "P145"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(),
            "HTTP 403 from " + tracker_.url(page_target(LISTS[0].target, 100)) + ": no");
}

}  // namespace
}  // namespace tessaly::api
