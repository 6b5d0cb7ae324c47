#include "tessaly/src/client/paging.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/value.h"
#include "tessaly/src/model/entry_budget.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/paged_list.h"
#include "tests/tessaly/client/tracker_test.h"

namespace tessaly::client {
namespace {

using fixtures::page_target;
using fixtures::page_targets;
using fixtures::reply;
namespace json = plv::json;

constexpr std::string_view LIST = "/api/list?fields=id";

// `count` entries {"id": "e<n>"} numbered from `first`.
std::vector<std::string> entries(std::size_t count, std::size_t first = 0) {
  std::vector<std::string> made;
  for (std::size_t i = first; i < first + count; ++i) {
    made.push_back(R"({"id": "e)" + std::to_string(i) + R"("})");
  }
  return made;
}

std::string page_of(std::size_t count, std::size_t first) {
  return fixtures::json_list(entries(count, first), 0, count);
}

class Paging : public TrackerTest {
 protected:
  Expected<std::vector<json::Value>> read_all(PagedRead read = {}) {
    return run(get_all_pages<json::Value>(*client_, LIST, read));
  }
};

TEST_F(Paging, ReadsTheWholeListAndAShortOneWithOneRequest) {
  constexpr std::size_t SIZES[] = {0, 1, 42, 43, 99, 100, 101, 250};
  for (const std::size_t size : SIZES) {
    SCOPED_TRACE(size);
    fixtures::script_list(tracker_, LIST, entries(size));
    const auto list = read_all();
    ASSERT_TRUE(list) << list.error().to_string();
    ASSERT_EQ(list->size(), size);
    for (std::size_t i = 0; i < size; ++i) {
      std::string id = "e";
      id += std::to_string(i);
      ASSERT_EQ((*list)[i].as_object().find("id")->as_string(), id) << "out of order";
    }
    // The paging parameters follow the query the path began; a full page is always followed
    // by another, and anything short of a full page ends the read.
    EXPECT_EQ(targets(), page_targets(LIST, size));
  }
  EXPECT_EQ(page_targets(LIST, 250),
            (std::vector<std::string>{"/api/list?fields=id&$top=100&$skip=0",
                                      "/api/list?fields=id&$top=100&$skip=100",
                                      "/api/list?fields=id&$top=100&$skip=200"}));
}

TEST_F(Paging, StopsOnceTheLimitIsInHand) {
  fixtures::script_list(tracker_, LIST, entries(250));
  const auto first_150 = read_all(PagedRead{.limit = 150});
  ASSERT_TRUE(first_150) << first_150.error().to_string();
  EXPECT_EQ(first_150->size(), 200u);  // whole pages: the caller cuts the surplus
  EXPECT_EQ(targets().size(), 2u);

  const auto none = read_all(PagedRead{.limit = 0});
  ASSERT_TRUE(none) << none.error().to_string();
  EXPECT_EQ(targets(), std::vector<std::string>{page_target(LIST, 0)});
}

TEST_F(Paging, AFailedPageFailsTheReadWithItsOwnError) {
  fixtures::script_list(tracker_, LIST, entries(150));
  const std::string second = page_target(LIST, 100);
  tracker_.script("GET", second, {reply(403, "forbidden")});
  const auto refused = read_all();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(), "HTTP 403 from " + tracker_.url(second) + ": forbidden");
  EXPECT_EQ(targets(), page_targets(LIST, 150));

  tracker_.script("GET", second, {reply(200, R"([{"id": "e100"}, x])")});
  const auto undecodable = read_all();
  ASSERT_FALSE(undecodable);
  EXPECT_EQ(undecodable.error().to_string(), "decode response from " + tracker_.url(second) +
                                                 ": expected value at line 1 column 18");

  // A server error on a page is retried like any GET before it fails the read.
  tracker_.script("GET", second, {reply(503, "busy"), reply(200, page_of(50, 100))});
  const auto recovered = read_all();
  ASSERT_TRUE(recovered) << recovered.error().to_string();
  EXPECT_EQ(recovered->size(), 150u);
}

TEST_F(Paging, APageThatRepeatsThePreviousOneStopsTheRead) {
  // A tracker (or a proxy) that ignores $skip answers the first page for every offset.
  tracker_.answer_always(reply(200, page_of(100, 0)));
  const auto endless = read_all();
  ASSERT_FALSE(endless);
  EXPECT_EQ(endless.error().to_string(), "paging stopped at " +
                                             tracker_.url(page_target(LIST, 100)) +
                                             ": the tracker answered the same page again");
  EXPECT_EQ(targets().size(), 2u);

  // Only the page just before counts, byte for byte.
  tracker_.script("GET", page_target(LIST, 0), {reply(200, page_of(100, 0))});
  tracker_.script("GET", page_target(LIST, 100), {reply(200, page_of(100, 100))});
  tracker_.script("GET", page_target(LIST, 200), {reply(200, page_of(100, 100))});
  const auto later = read_all();
  ASSERT_FALSE(later);
  EXPECT_EQ(later.error().to_string(), "paging stopped at " + tracker_.url(page_target(LIST, 200)) +
                                           ": the tracker answered the same page again");
  EXPECT_EQ(targets().size(), 3u);
}

TEST_F(Paging, AListPastItsEntryCeilingStopsTheReadAtTheFirstEntryPastIt) {
  EXPECT_EQ(PagedRead{}.max_entries, model::MAX_LIST_ENTRIES);
  // Every page new and full: only the ceiling, counted over all pages, ends the read.
  for (std::size_t page = 0; page < 4; ++page) {
    tracker_.script("GET", page_target(LIST, page * PAGE_SIZE),
                    {reply(200, page_of(100, page * PAGE_SIZE))});
  }
  // Each entry takes two: itself, and the one member of the object it holds.
  const auto capped = read_all(PagedRead{.max_entries = 500});
  ASSERT_FALSE(capped);
  // "[" and 50 entries of 14 bytes with their commas come before the 251st entry.
  EXPECT_EQ(capped.error().to_string(), "decode response from " +
                                            tracker_.url(page_target(LIST, 200)) +
                                            ": more than 500 list entries at line 1 column 751");
  EXPECT_EQ(targets().size(), 3u);

  // A list that ends at the ceiling is whole.
  tracker_.script("GET", page_target(LIST, 200), {reply(200, page_of(50, 200))});
  const auto whole = read_all(PagedRead{.max_entries = 500});
  ASSERT_TRUE(whole) << whole.error().to_string();
  EXPECT_EQ(whole->size(), 250u);
  EXPECT_EQ(targets().size(), 3u);
}

TEST_F(Paging, APageLongerThanItsTopStopsTheReadAtTheFirstEntryPastIt) {
  // A tracker that ignores $top answers every page with its whole list: taken as it is, a long
  // list would be read again for every offset.
  tracker_.answer_always(reply(200, page_of(20'000, 0)));
  const auto ignored = read_all();
  ASSERT_FALSE(ignored);
  // "[" and 100 entries: e0 to e9 of 12 bytes, e10 to e99 of 13, with their commas.
  EXPECT_EQ(ignored.error().to_string(), "decode response from " +
                                             tracker_.url(page_target(LIST, 0)) +
                                             ": more than the 100 entries asked for at line 1 "
                                             "column 1391");
  EXPECT_EQ(targets().size(), 1u);

  // A page of exactly 100 is full, not too long.
  fixtures::script_list(tracker_, LIST, entries(100));
  const auto full = read_all();
  ASSERT_TRUE(full) << full.error().to_string();
  EXPECT_EQ(full->size(), 100u);
}

}  // namespace
}  // namespace tessaly::client
