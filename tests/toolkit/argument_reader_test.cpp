/*
 * Checks read_arguments against a table of cases, each giving a reader for one argument type, a
 * JSON text and the expected outcome. read_as parses the text, or passes no object at all for
 * "absent", then runs read_arguments and turns the result into one string. That string is either
 * the error message, after its code is checked, or every field of the record as name=value, in the
 * order of the type's fields() tuple. The test loop adds PREFIX to outcomes that read as errors,
 * so the table holds messages without it. The cases cover absent input, exact name matching, type
 * and range errors for strings and u32 values, the order errors are reported in, and repeated
 * names.
 */
#include "src/toolkit/argument_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/json/reader.h"
#include "src/tools/agile/arguments.h"
#include "src/tools/issues/arguments.h"
#include "src/tools/projects/arguments.h"
#include "src/tools/users/arguments.h"
#include "src/tools/work_items/arguments.h"

namespace plovane {
namespace {

namespace json = plv::json;

// Puts a text field between double quotes with no escaping, so a tab in the value stays a raw tab
// in the shown outcome, as the " PROJ-1\t" row expects.
void show(std::string& out, const std::string& text) {
  out.push_back('"');
  out.append(text);
  out.push_back('"');
}
// Numbers show as plain decimals, e.g. 4294967295 for the largest u32 row.
void show(std::string& out, std::uint32_t number) { out.append(std::to_string(number)); }
template <class T>
void show(std::string& out, const std::optional<T>& value) {
  // An empty optional shows as "-", so an explicit JSON null and a missing member look the same,
  // as the UpdateIssueArgs row with "summary": null shows.
  if (value) {
    show(out, *value);
  } else {
    out.push_back('-');
  }
}

// The outcome of reading `arguments` (a JSON text, or "absent") as T: every field as
// name=value ("-" for not given), or the error's message.
template <ArgumentType T>
std::string read_as(std::string_view arguments) {
  // Left empty for "absent", so read_arguments gets no object at all rather than an empty one;
  // GetIssueArgs is expected to fail the same way for both.
  std::optional<json::Object> object;
  if (arguments != "absent") {
    auto parsed = json::parse(arguments);
    // A malformed table input yields a message no row expects, so that row fails its comparison
    // instead of testing something else.
    if (!parsed || !parsed->is_object()) return "test input is not an object";
    object = std::move(parsed->as_object());
  }
  auto record = read_arguments<T>(std::move(object));
  if (!record) {
    // Each failed read is expected to carry -32602, checked here once so the rows only need to
    // hold the message.
    EXPECT_EQ(record.error().code, -32602);
    return record.error().message;
  }
  std::string shown;
  // Each field descriptor gives a name and a pointer to member; fields are joined by single
  // spaces, so NoArgs, having none, shows as the empty string.
  const auto show_field = [&](const auto& field) {
    if (!shown.empty()) shown.push_back(' ');
    shown.append(field.name);
    shown.push_back('=');
    // Applies the field's member pointer to the record to fetch the value, then shows it through
    // the overload for its type.
    show(shown, (*record).*(field.member));
  };
  // Folds over the tuple from fields(), so the order shown is the tuple's order; AddWorkItemArgs
  // shows issue_id, minutes, description whatever order the JSON members had.
  std::apply([&](const auto&... field) { (show_field(field), ...); }, T::fields());
  return shown;
}

// One table row: the reader instantiated for an argument type, the input text, and the outcome
// without PREFIX.
struct ReadCase {
  std::string (*read)(std::string_view);
  std::string_view arguments;
  std::string_view outcome;
};

// Each error message is expected to start with this text; the test loop adds it so rows stay
// short.
constexpr std::string_view PREFIX = "failed to deserialize parameters: ";

// clang-format off
const ReadCase READ_CASES[] = {
    // Absent and empty arguments.
    {&read_as<tools::GetIssueArgs>, "absent", "missing field `issue_id`"},
    {&read_as<tools::GetIssueArgs>, "{}", "missing field `issue_id`"},
    {&read_as<tools::SearchIssuesArgs>, "absent", "query=- top=- skip=-"},
    {&read_as<tools::ListUsersArgs>, "{}", "query=- top=-"},
    {&read_as<NoArgs>, R"({"verbose": true, "x": [1, {"y": null}]})", ""},
    // Names match exactly or not at all.
    {&read_as<tools::GetIssueArgs>, R"({"Issue_Id": "PROJ-1", "issueId": "PROJ-2"})",
     "missing field `issue_id`"},
    {&read_as<tools::GetIssueArgs>, R"({"issue_id ": "PROJ-1"})", "missing field `issue_id`"},
    // Texts.
    {&read_as<tools::GetIssueArgs>, R"({"issue_id": 5})",
     "invalid type: integer `5`, expected a string"},
    {&read_as<tools::GetIssueArgs>, R"({"issue_id": null})",
     "invalid type: null, expected a string"},
    {&read_as<tools::GetIssueArgs>, R"({"issue_id": ["PROJ-1"]})",
     "invalid type: sequence, expected a string"},
    {&read_as<tools::GetIssueArgs>, R"({"issue_id": {"id": 1}})",
     "invalid type: map, expected a string"},
    {&read_as<tools::GetIssueArgs>, R"({"issue_id": ""})", R"(issue_id="")"},
    {&read_as<tools::GetIssueArgs>, R"({"issue_id": " PROJ-1\t"})", "issue_id=\" PROJ-1\t\""},
    {&read_as<tools::UpdateIssueArgs>, R"({"issue_id": "PROJ-123", "summary": null})",
     R"(issue_id="PROJ-123" summary=- description=-)"},
    {&read_as<tools::UpdateIssueArgs>, R"({"summary": 1.5, "issue_id": "PROJ-123"})",
     "invalid type: floating point `1.5`, expected a string"},
    // Unsigned 32-bit integers.
    {&read_as<tools::AddWorkItemArgs>, R"({"issue_id": "P-1", "description": "d", "minutes": 1.0})",
     "invalid type: floating point `1.0`, expected u32"},
    {&read_as<tools::AddWorkItemArgs>, R"({"issue_id": "P-1", "description": "d", "minutes": 1e2})",
     "invalid type: floating point `100.0`, expected u32"},
    {&read_as<tools::AddWorkItemArgs>, R"({"issue_id": "P-1", "description": "d", "minutes": -0})",
     "invalid type: floating point `-0.0`, expected u32"},
    {&read_as<tools::AddWorkItemArgs>, R"({"issue_id": "P-1", "description": "d", "minutes": -1})",
     "invalid value: integer `-1`, expected u32"},
    {&read_as<tools::AddWorkItemArgs>,
     R"({"issue_id": "P-1", "description": "d", "minutes": 4294967296})",
     "invalid value: integer `4294967296`, expected u32"},
    {&read_as<tools::AddWorkItemArgs>,
     R"({"issue_id": "P-1", "description": "d", "minutes": 18446744073709551615})",
     "invalid value: integer `18446744073709551615`, expected u32"},
    {&read_as<tools::AddWorkItemArgs>,
     R"({"issue_id": "P-1", "description": "d", "minutes": 18446744073709551616})",
     "invalid type: floating point `1.8446744073709552e19`, expected u32"},
    {&read_as<tools::AddWorkItemArgs>, R"({"issue_id": "P-1", "description": "d", "minutes": true})",
     "invalid type: boolean `true`, expected u32"},
    {&read_as<tools::AddWorkItemArgs>, R"({"issue_id": "P-1", "description": "d", "minutes": "5"})",
     R"(invalid type: string "5", expected u32)"},
    {&read_as<tools::AddWorkItemArgs>,
     R"({"issue_id": "P-1", "description": "d", "minutes": "a\"b\\c\t\u0000\u200b\u00e9'"})",
     "invalid type: string \"a\\\"b\\\\c\\t\\0\\u{200b}\u00e9'\", expected u32"},
    {&read_as<tools::AddWorkItemArgs>, R"({"issue_id": "P-1", "description": "d", "minutes": null})",
     "invalid type: null, expected u32"},
    {&read_as<tools::AddWorkItemArgs>,
     R"({"issue_id": "P-1", "description": "d", "minutes": 4294967295})",
     R"(issue_id="P-1" minutes=4294967295 description="d")"},
    {&read_as<tools::AddWorkItemArgs>, R"({"issue_id": "P-1", "description": "d", "minutes": 0})",
     R"(issue_id="P-1" minutes=0 description="d")"},
    {&read_as<tools::ActivitiesArgs>, R"({"issue_id": "P-1", "limit": null})",
     R"(issue_id="P-1" limit=-)"},
    {&read_as<tools::ActivitiesArgs>, R"({"issue_id": "P-1", "limit": -5})",
     "invalid value: integer `-5`, expected u32"},
    // The order of checks: a bad value is reported before a missing field, and the first bad
    // value in the object's order wins.
    {&read_as<tools::AddWorkItemArgs>, R"({"minutes": true})",
     "invalid type: boolean `true`, expected u32"},
    {&read_as<tools::AddWorkItemArgs>, R"({"description": 7, "minutes": true})",
     "invalid type: integer `7`, expected a string"},
    {&read_as<tools::SearchIssuesArgs>, R"({"top": 10, "x": 1, "skip": true})",
     "invalid type: boolean `true`, expected u32"},
    {&read_as<tools::AddWorkItemArgs>, R"({"issue_id": "PROJ-123"})", "missing field `minutes`"},
    {&read_as<tools::AddWorkItemArgs>, R"({"issue_id": "PROJ-123", "minutes": 5})",
     "missing field `description`"},
    {&read_as<tools::CreateIssueArgs>, "{}", "missing field `project_short_name`"},
    {&read_as<tools::CreateIssueArgs>, R"({"project_short_name": "PROJ"})",
     "missing field `summary`"},
    {&read_as<tools::SetSprintArgs>, R"({"sprint_name": "S1", "issue_id": "P-1"})",
     "missing field `board_name`"},
    // A repeated name keeps its first place and takes its last value.
    {&read_as<tools::GetIssueArgs>, R"({"issue_id": 5, "issue_id": "PROJ-123"})",
     R"(issue_id="PROJ-123")"},
    {&read_as<tools::GetIssueArgs>, R"({"issue_id": "PROJ-123", "issue_id": 5})",
     "invalid type: integer `5`, expected a string"},
    {&read_as<tools::SearchIssuesArgs>, R"({"skip": true, "top": 3, "skip": 4})",
     R"(query=- top=3 skip=4)"},
    {&read_as<tools::SearchIssuesArgs>, R"({"top": "x", "skip": true, "top": 1})",
     "invalid type: boolean `true`, expected u32"},
};
// clang-format on

TEST(ReadArguments, FollowsTheReadingRules) {
  for (const ReadCase& c : READ_CASES) {
    // Names the input in any failure, since many rows share the same reader.
    SCOPED_TRACE(c.arguments);
    // A shown record begins with a field name and "=", so these three openings are enough to tell
    // error rows from record rows.
    const bool is_error = c.outcome.starts_with("missing field") ||
                          c.outcome.starts_with("invalid type") ||
                          c.outcome.starts_with("invalid value");
    const std::string expected =
        is_error ? std::string(PREFIX) + std::string(c.outcome) : std::string(c.outcome);
    EXPECT_EQ(c.read(c.arguments), expected);
  }
}

}  // namespace
}  // namespace plovane
