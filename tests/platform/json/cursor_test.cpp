// The cursor as the record readers use it: fields picked out of objects, unknown members
// skipped, errors placed where the typed reader stopped.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/read_as.h"
#include "platform/json/reader.h"
#include "platform/json/reader_budget.h"
#include "platform/json/writer.h"

namespace plv::json {
namespace {

// A record reader in the shape the tracker records use: object form, one required text, one
// optional boolean, everything else skipped.
struct Item {
  std::string id;
  bool archived = false;
};

Result<std::string> expect_string(Reader& reader) {
  auto kind = reader.peek();
  if (!kind) return std::unexpected(std::move(kind).error());
  if (*kind != Kind::String) {
    auto found = reader.describe_unexpected();
    if (!found) return std::unexpected(std::move(found).error());
    return std::unexpected(reader.error_here("invalid type: " + *found + ", expected a string"));
  }
  return reader.read_string();
}

Result<Item> read_item(Reader& reader) {
  auto begun = reader.begin_object();
  if (!begun) return std::unexpected(std::move(begun).error());
  Item item;
  bool has_id = false;
  for (;;) {
    auto key = reader.next_key();
    if (!key) return std::unexpected(std::move(key).error());
    if (!*key) break;
    if (**key == "id") {
      auto id = expect_string(reader);
      if (!id) return std::unexpected(std::move(id).error());
      item.id = std::move(*id);
      has_id = true;
    } else if (**key == "archived") {
      auto archived = reader.read_bool();
      if (!archived) return std::unexpected(std::move(archived).error());
      item.archived = *archived;
    } else {
      auto skipped = reader.skip_value();
      if (!skipped) return std::unexpected(std::move(skipped).error());
    }
  }
  auto ended = reader.end_object();
  if (!ended) return std::unexpected(std::move(ended).error());
  if (!has_id) return std::unexpected(reader.error_here("missing field `id`"));
  return item;
}

Result<std::vector<Item>> read_items(std::string_view text) {
  Reader reader(text);
  auto begun = reader.begin_array();
  if (!begun) return std::unexpected(std::move(begun).error());
  std::vector<Item> items;
  for (;;) {
    auto more = reader.next_element();
    if (!more) return std::unexpected(std::move(more).error());
    if (!*more) break;
    auto item = read_item(reader);
    if (!item) return std::unexpected(std::move(item).error());
    items.push_back(std::move(*item));
  }
  auto ended = reader.end_array();
  if (!ended) return std::unexpected(std::move(ended).error());
  auto finished = reader.finish();
  if (!finished) return std::unexpected(std::move(finished).error());
  return items;
}

std::string deep(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += i % 2 ? "{\"x\":" : "[1,";
  text += "\"bottom\"";
  for (std::size_t i = depth; i-- > 0;) text += i % 2 ? "}" : "]";
  return text;
}

TEST(Cursor, ReadsFieldsAndSkipsUnknownMembersOfAnyDepth) {
  const std::string text = "[\n  {\"$type\": \"Item\", \"deep\": " + deep(200) +
                           ", \"id\": \"A-1\", \"archived\": true},\n"
                           "  {\"id\": \"A-2\", \"extra\": {\"a\": [null, 1.5, \"\\u00e9\"]}}\n]";
  auto items = read_items(text);
  ASSERT_TRUE(items.has_value()) << items.error().to_string();
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[0].id, "A-1");
  EXPECT_TRUE((*items)[0].archived);
  EXPECT_EQ((*items)[1].id, "A-2");
  EXPECT_FALSE((*items)[1].archived);
}

TEST(Cursor, TypedErrorsArePlacedWhereTheReaderStopped) {
  struct ErrorCase {
    std::string_view text;
    std::string_view error;
  };
  constexpr ErrorCase cases[] = {
      {R"([{"id": 5}])", "invalid type: integer `5`, expected a string at line 1 column 9"},
      {R"([{"id": -1.50}])",
       "invalid type: floating point `-1.5`, expected a string at line 1 column 13"},
      {R"([{"id": [1, 2]}])", "invalid type: sequence, expected a string at line 1 column 8"},
      {R"([{"id": {"a": 1}}])", "invalid type: map, expected a string at line 1 column 8"},
      {R"([{"id": null}])", "invalid type: null, expected a string at line 1 column 12"},
      {R"([{"id": nul}])", "expected ident at line 1 column 12"},
      {R"([{"id": "x", "archived": "no"}])",
       "invalid type: string \"no\", expected a boolean at line 1 column 29"},
      {"[{\"id\": \"x\"},\n {}]", "missing field `id` at line 2 column 3"},
      {R"([{"id": "x"}, 7])", "invalid type: integer `7`, expected a map at line 1 column 15"},
      {R"({"id": "x"})", "invalid type: map, expected a sequence at line 1 column 0"},
      {R"([{"id": "x", "skip": [1,]}])", "trailing comma at line 1 column 25"},
      {R"([{"id": "x", "skip": "\q"}])", "invalid escape at line 1 column 24"},
      {R"([{"id": "x" "archived": true}])", "expected `,` or `}` at line 1 column 13"},
      {R"([{"id": "x"} {"id": "y"}])", "expected `,` or `]` at line 1 column 14"},
      {R"([{"id": "x"}] [])", "trailing characters at line 1 column 15"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto items = read_items(c.text);
    ASSERT_FALSE(items.has_value());
    EXPECT_EQ(items.error().to_string(), c.error);
  }
}

TEST(Cursor, DescribesTheUnexpectedValue) {
  struct DescribeCase {
    std::string_view text;
    std::string_view description;
    std::size_t column_after;  // scalars are consumed, containers are not
  };
  constexpr DescribeCase cases[] = {
      {" null", "null", 5},
      {"true", "boolean `true`", 4},
      {"false", "boolean `false`", 5},
      {"5", "integer `5`", 1},
      {"-1", "integer `-1`", 2},
      {"18446744073709551615", "integer `18446744073709551615`", 20},
      {"1.0", "floating point `1.0`", 3},
      {"1e2", "floating point `100.0`", 3},
      {"-0", "floating point `-0.0`", 2},
      {R"("5")", "string \"5\"", 3},
      {R"("a\"b\tc'")", R"(string "a\"b\tc'")", 10},
      {"  [1]", "sequence", 2},
      {"{}", "map", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Reader reader(c.text);
    auto found = reader.describe_unexpected();
    ASSERT_TRUE(found.has_value()) << found.error().to_string();
    EXPECT_EQ(*found, c.description);
    EXPECT_EQ(reader.position(), (Position{1, c.column_after}));
  }

  Reader misspelt("nulL");
  auto found = misspelt.describe_unexpected();
  ASSERT_FALSE(found.has_value());
  EXPECT_EQ(found.error().to_string(), "expected ident at line 1 column 4");
}

TEST(Cursor, ArrayFormAndExtraElements) {
  Reader reader(R"(["a", "b", "c"])");
  ASSERT_TRUE(reader.begin_array().has_value());
  std::vector<std::string> read;
  for (int i = 0; i < 2; ++i) {
    auto more = reader.next_element();
    ASSERT_TRUE(more.has_value() && *more);
    auto text = reader.read_string();
    ASSERT_TRUE(text.has_value());
    read.push_back(*text);
  }
  EXPECT_EQ(read, (std::vector<std::string>{"a", "b"}));
  // A record with two fields given three elements.
  auto ended = reader.end_array();
  ASSERT_FALSE(ended.has_value());
  EXPECT_EQ(ended.error().to_string(), "trailing characters at line 1 column 12");

  Reader trailing_comma("[1,]");
  ASSERT_TRUE(trailing_comma.begin_array().has_value());
  ASSERT_TRUE(trailing_comma.next_element().value());
  ASSERT_TRUE(trailing_comma.read_number().has_value());
  EXPECT_EQ(trailing_comma.end_array().error().to_string(), "trailing comma at line 1 column 4");

  Reader unended("[1");
  ASSERT_TRUE(unended.begin_array().has_value());
  ASSERT_TRUE(unended.next_element().value());
  ASSERT_TRUE(unended.read_number().has_value());
  EXPECT_EQ(unended.end_array().error().to_string(), "EOF while parsing a list at line 1 column 2");
}

TEST(Cursor, ObjectEndErrors) {
  struct EndCase {
    std::string_view text;
    std::string_view error;
  };
  // One member read, then end_object.
  constexpr EndCase cases[] = {
      {R"({"a":1,})", "trailing comma at line 1 column 7"},
      {R"({"a":1 "b")", "trailing characters at line 1 column 8"},
      {R"({"a":1)", "EOF while parsing an object at line 1 column 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Reader reader(c.text);
    ASSERT_TRUE(reader.begin_object().has_value());
    ASSERT_TRUE(reader.next_key().has_value());
    ASSERT_TRUE(reader.skip_value().has_value());
    auto ended = reader.end_object();
    ASSERT_FALSE(ended.has_value());
    EXPECT_EQ(ended.error().to_string(), c.error);
  }
}

TEST(Cursor, TheColonIsReadWithTheValue) {
  struct ColonCase {
    std::string_view text;
    std::string_view error;
  };
  constexpr ColonCase cases[] = {
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {R"({"a")", "EOF while parsing an object at line 1 column 4"},
      {"{\"a\"\n", "EOF while parsing an object at line 2 column 0"},
      {R"({"a":)", "EOF while parsing a value at line 1 column 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Reader reader(c.text);
    ASSERT_TRUE(reader.begin_object().has_value());
    auto key = reader.next_key();
    ASSERT_TRUE(key.has_value() && key->has_value());
    EXPECT_EQ(**key, "a");
    // Every value operation goes through the colon first.
    auto kind = reader.peek();
    ASSERT_FALSE(kind.has_value());
    EXPECT_EQ(kind.error().to_string(), c.error);
  }
}

TEST(Cursor, NestingLimitCountsCursorLevelsAndTreeLevels) {
  const auto nested_arrays = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  {
    // 1 level opened by the cursor + 126 by read_value = 127.
    const std::string text = "{\"v\":" + nested_arrays(126) + "}";
    Reader reader(text);
    ASSERT_TRUE(reader.begin_object().has_value());
    ASSERT_TRUE(reader.next_key().has_value());
    EXPECT_TRUE(reader.read_value().has_value());
  }
  {
    const std::string text = "{\"v\":" + nested_arrays(127) + "}";
    Reader reader(text);
    ASSERT_TRUE(reader.begin_object().has_value());
    ASSERT_TRUE(reader.next_key().has_value());
    auto value = reader.read_value();
    ASSERT_FALSE(value.has_value());
    EXPECT_EQ(value.error().to_string(), "recursion limit exceeded at line 1 column 132");
  }
  {
    const std::string text = nested_arrays(128);
    Reader reader(text);
    for (int i = 0; i < 127; ++i) {
      ASSERT_TRUE(reader.begin_array().has_value());
      ASSERT_TRUE(reader.next_element().value());
    }
    auto last = reader.begin_array();
    ASSERT_FALSE(last.has_value());
    EXPECT_EQ(last.error().to_string(), "recursion limit exceeded at line 1 column 128");
  }
}

struct BudgetCase {
  std::string_view what;
  std::string_view text;
  std::size_t limit;
  std::string_view expected;  // the value written compact, or the error
};

constexpr BudgetCase BUDGET_CASES[] = {
    {"elements up to the limit", "[1,2,3]", 3, "[1,2,3]"},
    {"the first element past it stops the read there", "[1, 2, 3]", 2,
     "more than 2 elements at line 1 column 7"},
    {"a member past it stops at its key", R"({"a":1,"b":2})", 1,
     "more than 1 elements at line 1 column 7"},
    {"nested arrays count every level", "[[],[[]]]", 3, "[[],[[]]]"},
    {"a nested element past it", "[[],[[]]]", 2, "more than 2 elements at line 1 column 5"},
    {"a scalar builds no element", "5", 0, "5"},
    {"an empty array builds none", "[]", 0, "[]"},
    {"a syntax error before the limit is that error", "[1,x]", 5,
     "expected value at line 1 column 4"},
};

TEST(Cursor, ABudgetedTreeStopsAtTheFirstElementPastItsBudget) {
  for (const BudgetCase& c : BUDGET_CASES) {
    SCOPED_TRACE(c.what);
    Reader reader(c.text);
    BuildBudget budget(c.limit, "elements");
    auto value = reader.read_value(budget);
    EXPECT_EQ(value ? to_compact(*value) : value.error().to_string(), c.expected);
  }
}

TEST(Cursor, OneBudgetSpansTheTreesReadWithIt) {
  const std::string_view text = "[[1,2],[3,4]]";
  Reader reader(text);
  BuildBudget budget(3, "elements");
  ASSERT_TRUE(reader.begin_array().has_value());
  ASSERT_TRUE(reader.next_element().value());
  ASSERT_TRUE(reader.read_value(budget).has_value());
  ASSERT_TRUE(reader.next_element().value());
  auto second = reader.read_value(budget);
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().to_string(), "more than 3 elements at line 1 column 10");
  EXPECT_EQ(budget.taken(), 3u);

  // Without a budget the same text builds whole.
  EXPECT_EQ(to_compact(parse(text).value()), "[[1,2],[3,4]]");
}

TEST(Cursor, SmallHelpers) {
  Reader reader(" \t\n x,y");
  reader.skip_whitespace();
  EXPECT_EQ(reader.position(), (Position{2, 1}));
  EXPECT_FALSE(reader.try_consume(','));
  EXPECT_TRUE(reader.try_consume('x'));
  EXPECT_TRUE(reader.try_consume(','));
  EXPECT_EQ(reader.error_here("missing field `id`").to_string(),
            "missing field `id` at line 2 column 3");
}

TEST(ReadText, ArraysAndTrailingText) {
  struct ArrayCase {
    std::string_view text;
    std::optional<std::size_t> size;  // nullopt: fails with error
    std::string_view error;
  };
  constexpr ArrayCase cases[] = {
      {"[]", 0, ""},
      {"[]\n  \n", 0, ""},
      {" [1, \"two\", [3], {\"four\": 4}, null] ", 5, ""},
      {"[] x", std::nullopt, "trailing characters at line 1 column 4"},
      {"", std::nullopt, "EOF while parsing a value at line 1 column 0"},
      {"{}", std::nullopt, "invalid type: map, expected a sequence at line 1 column 0"},
      {"null", std::nullopt, "invalid type: null, expected a sequence at line 1 column 4"},
      {"[1,]", std::nullopt, "trailing comma at line 1 column 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto array = read_text<Array>(c.text);
    if (c.size) {
      ASSERT_TRUE(array.has_value()) << array.error().to_string();
      EXPECT_EQ(array->size(), *c.size);
    } else {
      ASSERT_FALSE(array.has_value());
      EXPECT_EQ(array.error().to_string(), c.error);
    }
  }
  auto value = read_text<Value>(" {\"a\": [1]} ");
  ASSERT_TRUE(value.has_value());
  EXPECT_TRUE(value->is_object());
}

TEST(CursorDeathTest, MisuseIsABrokenInvariant) {
  EXPECT_DEATH(
      {
        Reader reader("[1]");
        (void)reader.begin_array();
        (void)reader.next_key();
      },
      "no object is open");
  EXPECT_DEATH(
      {
        Reader reader(R"({"a":1})");
        (void)reader.begin_object();
        (void)reader.next_key();
        (void)reader.end_object();
      },
      "was not read");
}

}  // namespace
}  // namespace plv::json
