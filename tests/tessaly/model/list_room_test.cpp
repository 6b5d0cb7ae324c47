// A long list is stored once and written once: its records get room for as many entries as its
// text holds at the size of the first one, and its text room for as many records as the list
// holds at the size of the first one, instead of each growing by doubling. A nested list has no
// text of its own to go by and grows as it is read.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/writer.h"
#include "tessaly/src/model/all_records.h"
#include "tessaly/src/model/list_text.h"
#include "tessaly/src/model/record_writer.h"

namespace tessaly::model {
namespace {

constexpr std::size_t USERS = 1000;

// `count` users whose texts differ in length only by their numbers.
std::string users_text(std::size_t count) {
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(1000 + i);
    if (i > 0) text += ',';
    text += R"({"id":"1-)" + n + R"(","login":"user)" + n + R"(","fullName":"User )" + n +
            R"(","email":"user)" + n + R"(@example.com","banned":false})";
  }
  return text + "]";
}

struct RoomCase {
  std::string_view what;
  std::size_t asked;
  std::size_t least_capacity;
  std::size_t most_capacity;
};

// The first entry is as long as every other: its size, and an eighth more, covers the rest.
constexpr RoomCase ROOM_CASES[] = {
    {"as many as asked", USERS, USERS, USERS},
    {"nothing asked for", UNASKED, USERS, USERS + USERS / 8 + 1},
    {"fewer than asked", 20 * USERS, USERS, USERS + USERS / 8 + 1},
};

TEST(ListRoom, TheRecordsOfAListThatIsTheWholeTextAreStoredOnce) {
  const std::string text = users_text(USERS);
  for (const RoomCase& c : ROOM_CASES) {
    SCOPED_TRACE(c.what);
    EntryBudget budget;
    auto users = read_list_text<User>(text, budget, c.asked);
    ASSERT_TRUE(users.has_value()) << users.error().to_string();
    EXPECT_EQ(users->size(), USERS);
    EXPECT_GE(users->capacity(), c.least_capacity);
    EXPECT_LE(users->capacity(), c.most_capacity);
  }
}

TEST(ListRoom, TheRoomIsBoundedByTheBudgetLeft) {
  // The first entry is tiny, and the rest of the text long: the budget left bounds the room.
  const std::string text = "[{}," + std::string(100000, ' ') + "{}]";
  EntryBudget budget(10);
  auto values = read_list_text<plv::json::Value>(text, budget);
  ASSERT_TRUE(values.has_value()) << values.error().to_string();
  EXPECT_EQ(values->size(), 2U);
  EXPECT_LE(values->capacity(), 10U);
}

TEST(ListRoom, ANestedListGrowsAsItIsRead) {
  // Two issues in array form, the first with two custom fields, before a long stretch of text.
  const std::string text =
      R"([["A","","",null,[["f"],["g"]]],)" + std::string(100000, ' ') + R"(["B"]])";
  EntryBudget budget;
  auto issues = read_list_text<Issue>(text, budget);
  ASSERT_TRUE(issues.has_value()) << issues.error().to_string();
  ASSERT_EQ(issues->size(), 2U);
  EXPECT_EQ(issues->front().custom_fields.capacity(), 2U);
}

TEST(ListRoom, TheTextOfAListThatIsTheWholeTextIsWrittenOnce) {
  EntryBudget budget;
  const auto users = read_list_text<User>(users_text(USERS), budget);
  ASSERT_TRUE(users.has_value());
  for (const auto placement :
       {plv::json::Writer::Placement::Document, plv::json::Writer::Placement::InsideString}) {
    std::string text;
    plv::json::Writer writer(text, plv::json::Writer::Style::Pretty, placement);
    write_list(writer, *users);
    // Room for what goes around it, and at most an eighth more than the records took.
    EXPECT_GE(text.capacity(), text.size() + detail::ROOM_AROUND_LIST);
    EXPECT_LE(text.capacity(), text.size() + text.size() / 8 + detail::ROOM_AROUND_LIST);
  }
}

}  // namespace
}  // namespace tessaly::model
