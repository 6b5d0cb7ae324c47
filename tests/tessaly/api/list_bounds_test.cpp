// What one list read from the tracker can build is bounded: an answer with more entries than its
// $top asked for fails (the tracker ignores paging, and every page would be as long), and no read
// decodes more than MAX_LIST_ENTRIES entries. Both stop the reader at the first entry past the
// bound, so that a body of millions of tiny entries is never turned into millions of records.

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/src/api/agile.h"
#include "tessaly/src/api/articles.h"
#include "tessaly/src/api/issue_search.h"
#include "tessaly/src/api/projects.h"
#include "tessaly/src/api/users.h"
#include "tessaly/src/model/entry_budget.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/paged_list.h"
#include "tests/tessaly/client/tracker_test.h"

namespace tessaly::api {
namespace {

using fixtures::page_target;
using fixtures::reply;

constexpr std::string_view PROJECTS =
    "/api/admin/projects?fields=id,shortName,name,description,archived,"
    "leader(id,login,fullName,email,banned)";
constexpr std::string_view USERS = "/api/users?fields=id,login,fullName,email,banned&$top=";
constexpr std::string_view ARTICLES =
    "/api/articles?fields=id,idReadable,summary,updated,parentArticle(id,idReadable,summary),"
    "project(id,shortName,name)";

// `count` projects numbered from `first`.
std::vector<std::string> projects(std::size_t count, std::size_t first) {
  std::vector<std::string> made;
  for (std::size_t i = first; i < first + count; ++i) {
    made.push_back(R"({"id": "0-)" + std::to_string(i) + R"(", "shortName": "P)" +
                   std::to_string(i) + R"("})");
  }
  return made;
}

// The column at which a reader stops before the entry after the first `count` of `entries`
// written as one JSON array: "[", the entries and their commas.
std::size_t column_after(const std::vector<std::string>& entries, std::size_t count) {
  std::size_t column = 1;
  for (std::size_t i = 0; i < count; ++i) column += entries[i].size() + 1;
  return column;
}

// A JSON array of `count` empty objects: three bytes an entry, a record each.
std::string empty_objects(std::size_t count) {
  std::string body = "[";
  body.reserve(3 * count + 1);
  for (std::size_t i = 0; i < count; ++i) body += i == 0 ? "{}" : ",{}";
  return body + "]";
}

// The peak resident size of this process so far, in KiB.
std::optional<std::size_t> peak_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stoul(line.substr(6));
  }
  return std::nullopt;
}

std::string position(std::size_t column) { return " at line 1 column " + std::to_string(column); }

// A sanitizer build keeps freed memory aside, so its figures are not read. It is also several
// times slower, and a body of tens of megabytes would outlast the request's deadline there: it
// gets bodies cut to what still passes every bound.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool MEMORY_MEASURED = false;
#else
constexpr bool MEMORY_MEASURED = true;
#endif

class ListBounds : public client::TrackerTest {};

TEST_F(ListBounds, ATrackerThatIgnoresTopFailsAtTheFirstPageItOverfills) {
  // Every page "full" with 20,000 new projects: read as they come, the pages would never end.
  const auto first = projects(20'000, 0);
  tracker_.script("GET", page_target(PROJECTS, 0),
                  {reply(200, fixtures::json_list(first, 0, first.size()))});
  const auto second = projects(20'000, 20'000);
  tracker_.script("GET", page_target(PROJECTS, 100),
                  {reply(200, fixtures::json_list(second, 0, second.size()))});
  const auto listed = run(fetch_projects(*client_));
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().to_string(),
            "decode response from " + tracker_.url(page_target(PROJECTS, 0)) +
                ": more than the 100 entries asked for" + position(column_after(first, 100)));
  EXPECT_EQ(targets().size(), 1u);

  // A lookup by name reads the same list and fails the same way.
  const auto found = run(find_project_by_short_name(*client_, "P3"));
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().to_string(), listed.error().to_string());
}

TEST_F(ListBounds, EveryRequestWithTopRefusesALongerAnswer) {
  const std::string users = std::string(USERS) + "5";
  tracker_.script("GET", users, {reply(200, empty_objects(6))});
  const auto too_many_users = run(fetch_users(*client_, std::nullopt, 5));
  ASSERT_FALSE(too_many_users);
  EXPECT_EQ(too_many_users.error().to_string(), "decode response from " + tracker_.url(users) +
                                                    ": more than the 5 entries asked for" +
                                                    position(16));

  const std::string search =
      "/api/issues?fields=idReadable,summary,customFields(name,value(login,fullName,"
      "presentation,name)),assignee(fullName,login)&query=&$top=1";
  tracker_.script("GET", search, {reply(200, R"([{"idReadable": "A-1"},{"idReadable": "A-2"}])")});
  const auto too_many_issues = run(query_issues(*client_, std::nullopt, 1, std::nullopt));
  ASSERT_FALSE(too_many_issues);
  EXPECT_EQ(too_many_issues.error().to_string(), "decode response from " + tracker_.url(search) +
                                                     ": more than the 1 entries asked for" +
                                                     position(23));

  const std::string articles = std::string(ARTICLES) + "&$top=0";
  // $top=0 bounds nothing: whatever the tracker answers to it is the list.
  tracker_.script("GET", articles, {reply(200, "[{},{}]")});
  const auto articles_for_top_0 = run(fetch_articles(*client_, std::nullopt, std::nullopt, 0));
  ASSERT_TRUE(articles_for_top_0) << articles_for_top_0.error().to_string();
  EXPECT_EQ(articles_for_top_0->size(), 2U);
  (void)targets();

  // As many as asked for is a whole answer, also at the size of a large tracker's user list.
  const std::string many = std::string(USERS) + "140000";
  std::string body = "[";
  for (std::size_t i = 0; i < 140'000; ++i) {
    if (i != 0) body += ',';
    body += R"({"login": "u)" + std::to_string(i) + R"("})";
  }
  tracker_.script("GET", many, {reply(200, body + "]")});
  const auto all_users = run(fetch_users(*client_, std::nullopt, 140'000));
  ASSERT_TRUE(all_users) << all_users.error().to_string();
  ASSERT_EQ(all_users->size(), 140'000u);
  EXPECT_EQ(all_users->back().login, "u139999");
}

TEST_F(ListBounds, NoReadDecodesMoreThanTheCeiling) {
  ASSERT_EQ(model::MAX_LIST_ENTRIES, 250'000u);
  // Users, small enough that a quarter of a million stay within what a read may keep.
  const std::string users = std::string(USERS) + "300000";
  tracker_.script("GET", users, {reply(200, empty_objects(250'000))});
  const auto at_ceiling = run(fetch_users(*client_, std::nullopt, 300'000));
  ASSERT_TRUE(at_ceiling) << at_ceiling.error().to_string();
  EXPECT_EQ(at_ceiling->size(), 250'000u);

  tracker_.script("GET", users, {reply(200, empty_objects(250'001))});
  const auto past_ceiling = run(fetch_users(*client_, std::nullopt, 300'000));
  ASSERT_FALSE(past_ceiling);
  EXPECT_EQ(past_ceiling.error().to_string(), "decode response from " + tracker_.url(users) +
                                                  ": more than 250000 list entries" +
                                                  position(750'001));

  // The entries of nested lists count too: one issue with a quarter of a million custom fields.
  const std::string search =
      "/api/issues?fields=idReadable,summary,customFields(name,value(login,fullName,"
      "presentation,name)),assignee(fullName,login)&query=";
  std::string issue = R"([{"idReadable": "A-1", "customFields": [)";
  for (std::size_t i = 0; i < 250'000; ++i) issue += i == 0 ? R"(["f"])" : R"(,["f"])";
  tracker_.script("GET", search, {reply(200, issue + "]}]")});
  const auto nested = run(query_issues(*client_, std::nullopt, std::nullopt, std::nullopt));
  ASSERT_FALSE(nested);
  EXPECT_EQ(nested.error().to_string(), "decode response from " + tracker_.url(search) +
                                            ": more than 250000 list entries" +
                                            position(40 + 249'999 * 6));
}

// An answer read whole as a value (a project's VCS settings) builds no more than a list could:
// every element and member inside it is an entry.
TEST_F(ListBounds, AnAnswerReadAsAValueCountsEveryElementInIt) {
  const std::string list = std::string(PROJECTS) + "&$top=100&$skip=0";
  tracker_.script("GET", list, {reply(200, R"([{"id": "0-1", "shortName": "A"}])")});
  const std::string plugins =
      "/api/admin/projects/0-1?fields=plugins(vcsIntegrationSettings(processors($type,enabled,"
      "path,server(url))))";
  // {"plugins":[0,0,...]} with 250,001 elements: the member and the first 249,999 elements fill
  // the budget, and the read stops after the comma before the next one.
  std::string body = R"({"plugins":[0)";
  for (std::size_t i = 1; i < 250'000; ++i) body += ",0";
  tracker_.script("GET", plugins, {reply(200, body + ",0]}")});
  const auto processors = run(fetch_vcs_processors(*client_, "A"));
  ASSERT_FALSE(processors);
  EXPECT_EQ(processors.error().to_string(), "decode response from " + tracker_.url(plugins) +
                                                ": more than 250000 list entries" +
                                                position(12 + 249'999 * 2));
}

TEST_F(ListBounds, ABodyOfMillionsOfEmptyEntriesBuildsNoMoreThanTheBoundAllows) {
  // 63 MB of "[{},{},...]": 21 million records if read whole, several GB.
  constexpr std::size_t ENTRIES = MEMORY_MEASURED ? 21'000'000 : 300'000;
  const std::string body = empty_objects(ENTRIES);
  const std::string users = std::string(USERS) + "100";
  tracker_.script("GET", users, {reply(200, body)});
  tracker_.script("GET", std::string(ARTICLES), {reply(200, body)});
  const auto before = peak_kib();
  ASSERT_TRUE(before);

  const auto listed = run(fetch_users(*client_, std::nullopt, 100));
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().to_string(), "decode response from " + tracker_.url(users) +
                                            ": more than the 100 entries asked for" +
                                            position(301));
  // Without $top, what the read may keep stops it: the body's bytes and the records it built
  // so far, each "{}" (three bytes with its comma) a whole article.
  const std::size_t admitted = (model::MAX_KEPT_BYTES - body.size()) / sizeof(model::Article);
  const auto articles = run(fetch_articles(*client_, std::nullopt, std::nullopt, std::nullopt));
  ASSERT_FALSE(articles);
  EXPECT_EQ(articles.error().to_string(),
            "decode response from " + tracker_.url(std::string(ARTICLES)) +
                ": more than 64 MiB of records" + position(3 * admitted + 1));

  const auto after = peak_kib();
  ASSERT_TRUE(after);
  // Two copies of the body (the fake tracker's and the client's) and the records up to the
  // ceiling, far below the several GB of reading it whole.
  RecordProperty("peak_growth_kib", std::to_string(*after - *before));
  if (MEMORY_MEASURED) {
    EXPECT_LT(*after - *before, std::size_t{768} * 1024) << "KiB";
  }
}

TEST_F(ListBounds, A63MegabyteCustomFieldValueBuildsNoMoreThanTheBoundAllows) {
  // One issue whose custom field holds 63 MB of "[0,0,...]": 31.5 million values if built whole,
  // well over a gigabyte.
  constexpr std::size_t ELEMENTS = MEMORY_MEASURED ? 31'500'000 : 300'000;
  const std::string head = R"([{"idReadable": "A-1", "customFields": [{"name": "f", "value": [)";
  std::string body = head;
  body.reserve(head.size() + 2 * ELEMENTS + 4);
  for (std::size_t i = 0; i < ELEMENTS; ++i) body += i == 0 ? "0" : ",0";
  body += "]}]}]";
  const std::string search =
      "/api/issues?fields=idReadable,summary,customFields(name,value(login,fullName,"
      "presentation,name)),assignee(fullName,login)&query=";
  tracker_.script("GET", search, {reply(200, body)});
  const auto before = peak_kib();
  ASSERT_TRUE(before);

  const auto found = run(query_issues(*client_, std::nullopt, std::nullopt, std::nullopt));
  ASSERT_FALSE(found);
  // The issue and its custom field are two entries; the value's 249,999th element is the last.
  EXPECT_EQ(found.error().to_string(), "decode response from " + tracker_.url(search) +
                                           ": more than 250000 list entries" +
                                           position(head.size() + 2 * 249'998));

  const auto after = peak_kib();
  ASSERT_TRUE(after);
  // The client's copy of the body and the values up to the ceiling.
  RecordProperty("peak_growth_kib", std::to_string(*after - *before));
  if (MEMORY_MEASURED) {
    EXPECT_LT(*after - *before, std::size_t{512} * 1024) << "KiB";
  }
}

}  // namespace
}  // namespace tessaly::api
