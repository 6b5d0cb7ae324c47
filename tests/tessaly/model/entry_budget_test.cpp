// The list reader stops at the first entry past its bounds: the top-level entries its request
// asked for, and the budget of entries that one read may decode, nested lists included.

#include "tessaly/src/model/entry_budget.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/reader.h"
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

TEST(EntryBounds, JsonValueEntriesCountWithWhatIsInsideThem) {
  // Two entries, the member "a", its three elements and the two of [4,5].
  EntryBudget budget(8);
  EXPECT_EQ(outcome<plv::json::Value>(R"([{"a":[1,2,3]},[4,5]])", budget), "2 entries");
  EntryBudget one_short(7);
  EXPECT_EQ(outcome<plv::json::Value>(R"([{"a":[1,2,3]},[4,5]])", one_short),
            "more than 7 list entries at line 1 column 18");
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

// One issue whose custom field "f" holds `count` copies of `element`, in a JSON array.
struct KeptValueCase {
  std::string_view what;
  std::string_view before;  // the issue's text up to the first element
  std::string_view element;
  std::size_t count;
  std::string_view after;  // the rest of the issue's text
  std::size_t budget;
  std::string_view expected;
};

// The outcome of reading one issue: "N custom fields", or the error's text with its position.
std::string issue_outcome(const KeptValueCase& c) {
  std::string text(c.before);
  text.reserve(c.before.size() + (c.element.size() + 1) * c.count + c.after.size());
  for (std::size_t i = 0; i < c.count; ++i) {
    if (i != 0) text += ',';
    text += c.element;
  }
  text += c.after;
  plv::json::Reader reader(text);
  EntryBudget budget(c.budget);
  auto issue = Codec<Issue>::read(reader, budget);
  if (!issue) return issue.error().to_string();
  auto end = reader.finish();
  if (!end) return end.error().to_string();
  return std::to_string(issue->custom_fields.size()) + " custom fields";
}

constexpr std::string_view VALUE_OF_F =
    R"({"idReadable":"A-1","customFields":[{"name":"f","value":[)";
constexpr std::string_view END_OF_F = "]}]}";

// The first element of the value of f is at column 57, and each further "0" two bytes on.
constexpr KeptValueCase KEPT_VALUE_CASES[] = {
    {"63 MB of [0,0,...] stops at the first element past the ceiling", VALUE_OF_F, "0", 31'500'000,
     END_OF_F, MAX_LIST_ENTRIES, "more than 250000 list entries at line 1 column 500055"},
    {"a value at the ceiling, with the custom field that holds it, reads", VALUE_OF_F, "0", 249'999,
     END_OF_F, MAX_LIST_ENTRIES, "1 custom fields"},
    {"one element more is past it", VALUE_OF_F, "0", 250'000, END_OF_F, MAX_LIST_ENTRIES,
     "more than 250000 list entries at line 1 column 500055"},
    {"nested arrays: the field, two elements and the four inside them", VALUE_OF_F, "[0,0]", 2,
     END_OF_F, 7, "1 custom fields"},
    {"nested arrays: the last element inside is past the budget", VALUE_OF_F, "[0,0]", 2, END_OF_F,
     6, "more than 6 list entries at line 1 column 66"},
    {"a member stops at its key", VALUE_OF_F, R"({"a":0,"b":0})", 1, END_OF_F, 3,
     "more than 3 list entries at line 1 column 64"},
    {"the custom fields and their values share one budget", VALUE_OF_F, "0", 1,
     R"(]},{"name":"g","value":[0]}]})", 2, "more than 2 list entries at line 1 column 61"},
    {"a member no field names is skipped, not counted", R"({"idReadable":"A-1","extra":[)", "[0,0]",
     100'000, "]}", 1, "0 custom fields"},
};

TEST(EntryBounds, ValuesKeptWholeCountTheirElementsAndMembers) {
  for (const KeptValueCase& c : KEPT_VALUE_CASES) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(issue_outcome(c), c.expected);
  }
}

}  // namespace
}  // namespace tessaly::model
