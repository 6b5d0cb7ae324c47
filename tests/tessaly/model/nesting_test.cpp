// Nesting: every array and object a record reads counts toward the limit of 127 levels, kept
// JSON values included (the three cases below differ only by the records around the value);
// a member the record does not name is skipped at any depth.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/tessaly/model/outcome.h"

namespace tessaly::model {
namespace {

using testing::from_text;

std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(Nesting, SkippedMembersHaveNoDepthLimit) {
  for (const std::size_t depth :
       {std::size_t{127}, std::size_t{128}, std::size_t{200}, std::size_t{100000}}) {
    SCOPED_TRACE(depth);
    const std::string body = R"({"x":)" + nested_arrays(depth) + R"(,"idReadable":"a","y":)" +
                             std::string(depth, '[') + "{}" + std::string(depth, ']') + "}";
    EXPECT_EQ(from_text<Issue>(body),
              R"({"idReadable":"a","summary":"","description":"","customFields":[]})");
  }
}

TEST(Nesting, SkippedMembersAreStillChecked) {
  const std::string body =
      R"({"idReadable":"a","x":)" + std::string(200, '[') + "1,]" + std::string(199, ']') + "}";
  EXPECT_EQ(from_text<Issue>(body), "error: trailing comma at line 1 column 225");
}

struct DepthCase {
  std::string_view what;
  testing::Outcome read;
  std::string_view before;  // the text up to the nested arrays
  std::string_view after;
  std::size_t deepest_allowed;  // arrays that still read
};

constexpr DepthCase DEPTH_CASES[] = {
    {"an activity's added value inside a list", &from_text<std::vector<Activity>>,
     R"([{"id":"1","added":)", "}]", 125},
    {"a custom field's value inside an issue", &from_text<Issue>,
     R"({"idReadable":"a","customFields":[{"name":"n","value":)", "}]}", 124},
    {"an article's visibility", &from_text<Article>, R"({"visibility":)", "}", 126},
};

TEST(Nesting, KeptValuesCountTowardTheLimit) {
  for (const DepthCase& c : DEPTH_CASES) {
    SCOPED_TRACE(c.what);
    const std::string allowed =
        std::string(c.before) + nested_arrays(c.deepest_allowed) + std::string(c.after);
    EXPECT_FALSE(c.read(allowed).starts_with("error")) << c.read(allowed).substr(0, 300);

    const std::string too_deep =
        std::string(c.before) + nested_arrays(c.deepest_allowed + 1) + std::string(c.after);
    // The innermost '[' is the failing byte and counts toward the column.
    const std::size_t column = c.before.size() + c.deepest_allowed + 1;
    EXPECT_EQ(c.read(too_deep),
              "error: recursion limit exceeded at line 1 column " + std::to_string(column));
  }
}

}  // namespace
}  // namespace tessaly::model
