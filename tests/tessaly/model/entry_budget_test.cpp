// The list reader stops at the first entry past its bounds: the top-level entries its request
// asked for, and the budget of entries that one read may decode, nested lists included.

#include "tessaly/src/model/entry_budget.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/value.h"
#include "tessaly/src/model/all_records.h"
#include "tessaly/src/model/list_text.h"

namespace tessaly::model {
namespace {

// The outcome of a read: "N entries", or the error's text with its position.
template <class Entry>
std::string outcome(std::string_view text, EntryBudget& budget, std::size_t asked = UNASKED) {
  auto list = read_list_text<Entry>(text, budget, asked);
  if (!list) return list.error().to_string();
  return std::to_string(list->size()) + " entries";
}

struct BoundCase {
  std::string_view what;
  std::string_view text;
  std::size_t budget;
  std::size_t asked;
  std::string_view expected;
};

// Issues in array form, each with its custom fields: an issue and each of its fields is an entry.
constexpr BoundCase ISSUE_CASES[] = {
    {"as many as asked", R"([["A"],["B"]])", 10, 2, "2 entries"},
    {"one more than asked, stopped after its comma", R"([["A"],["B"],["C"]])", 10, 2,
     "more than the 2 entries asked for at line 1 column 13"},
    {"nothing asked for, nothing given", "[]", 10, 0, "0 entries"},
    {"nested entries within the budget", R"([["A","","",null,[["f"],["g"]]],["B"]])", 4, UNASKED,
     "2 entries"},
    {"the first nested entry past the budget",
     R"([["A","","",null,[["f"],["g"]]],["B","","",null,[["h"]]]])", 4, UNASKED,
     "more than 4 list entries at line 1 column 49"},
    {"the asked-for count holds for the top level only", R"([["A","","",null,[["f"],["g"]]]])", 10,
     1, "1 entries"},
    {"a syntax error before the bound is that error", R"([["A"],x])", 10, 2,
     "expected value at line 1 column 8"},
};

TEST(EntryBounds, TheReaderStopsAtTheFirstEntryPastEitherBound) {
  for (const BoundCase& c : ISSUE_CASES) {
    SCOPED_TRACE(c.what);
    EntryBudget budget(c.budget);
    EXPECT_EQ(outcome<Issue>(c.text, budget, c.asked), c.expected);
  }
}

TEST(EntryBounds, JsonValueEntriesCountButNotWhatIsInsideThem) {
  EntryBudget budget(2);
  EXPECT_EQ(outcome<plv::json::Value>(R"([{"a":[1,2,3]},[4,5]])", budget), "2 entries");
  EntryBudget spent(2);
  EXPECT_EQ(outcome<plv::json::Value>("[1,2,3]", spent),
            "more than 2 list entries at line 1 column 5");
  EntryBudget roomy(10);
  EXPECT_EQ(outcome<plv::json::Value>("[1,2,3]", roomy, 1),
            "more than the 1 entries asked for at line 1 column 3");
  EXPECT_EQ(outcome<plv::json::Value>(R"({"a":1})", roomy),
            "invalid type: map, expected a sequence at line 1 column 0");
}

TEST(EntryBounds, OneBudgetSpansTheReadsItIsGiven) {
  // The pages of one list share a budget: the second read has only what the first left.
  EntryBudget budget(3);
  EXPECT_EQ(outcome<User>("[{},{}]", budget), "2 entries");
  EXPECT_EQ(outcome<User>("[{},{}]", budget), "more than 3 list entries at line 1 column 4");
  EXPECT_EQ(budget.taken(), 3u);
}

TEST(EntryBounds, EveryReadWithoutABudgetHasTheCeiling) {
  std::string at_ceiling = "[";
  for (std::size_t i = 0; i < MAX_LIST_ENTRIES; ++i) at_ceiling += i == 0 ? "{}" : ",{}";
  const std::string past_ceiling = at_ceiling + ",{}]";
  at_ceiling += "]";

  auto whole = plv::json::read_text<std::vector<User>>(at_ceiling);
  ASSERT_TRUE(whole) << whole.error().to_string();
  EXPECT_EQ(whole->size(), MAX_LIST_ENTRIES);
  auto cut = plv::json::read_text<std::vector<User>>(past_ceiling);
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().to_string(), "more than 250000 list entries at line 1 column 750001");

  // A single record's lists have the ceiling as well.
  const std::string tags = R"({"tags":)" + past_ceiling + "}";
  auto record = plv::json::read_text<Article>(tags);
  ASSERT_FALSE(record);
  EXPECT_EQ(record.error().message, "more than 250000 list entries");
}

}  // namespace
}  // namespace tessaly::model
