/*
 * Tests input_schema_for, which builds a JSON Schema object for an argument type and hands out a
 * shared pointer to it. Three types are checked against exact compact text. SCHEMA_CASES then
 * describes every argument type apart from its field tables, as name:type:length listings.
 * parse_fields turns each listing into ExpectedField records, and check_property compares them
 * member by member with the built properties. The last two tests check that each type's schema is
 * one object, reused across calls and across threads.
 */
#include "src/toolkit/schema.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/json/writer.h"
#include "src/tools/agile/arguments.h"
#include "src/tools/articles/arguments.h"
#include "src/tools/comments/arguments.h"
#include "src/tools/issues/arguments.h"
#include "src/tools/projects/arguments.h"
#include "src/tools/users/arguments.h"
#include "src/tools/work_items/arguments.h"

namespace plovane {
namespace {

namespace json = plv::json;
using tools::ActivitiesArgs;

// Renders with no spaces or line feeds, so exact-text tests compare a single string.
std::string compact(const std::shared_ptr<const json::Object>& schema) {
  return json::to_compact(json::Value(*schema));
}

// Lists keys in iteration order, so the tests check the order of members, not only whether they
// are present.
std::vector<std::string> keys_of(const json::Object& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object) keys.push_back(key);
  return keys;
}

// An optional u32 field becomes the type pair [integer, null] with format uint32, minimum 0 and a
// null default, and is left out of required.
TEST(InputSchema, ExactTextOfActivitiesArgs) {
  EXPECT_EQ(compact(input_schema_for<ActivitiesArgs>()),
            R"({"type":"object","properties":{"issue_id":{"type":"string","description":)"
            R"("Issue ID, either the readable ID (e.g. `PROJ-123`) or the database ID."},)"
            R"("limit":{"type":["integer","null"],"format":"uint32","minimum":0,)"
            R"("description":"Maximum number of activity entries to return.","default":null}},)"
            R"("required":["issue_id"],"title":"ActivitiesArgs",)"
            R"("$schema":"https://json-schema.org/draft/2020-12/schema"})");
}

TEST(InputSchema, ExactTextOfAddWorkItemArgs) {
  // Properties and required follow declaration order (issue_id, minutes, description), not
  // alphabetical order.
  EXPECT_EQ(compact(input_schema_for<tools::AddWorkItemArgs>()),
            R"({"type":"object","properties":{"issue_id":{"type":"string","description":)"
            R"("Issue ID, either the readable ID (e.g. `PROJ-123`) or the database ID."},)"
            R"("minutes":{"type":"integer","format":"uint32","minimum":0,)"
            R"("description":"Duration of the work in minutes (must be positive)."},)"
            R"("description":{"type":"string","description":)"
            R"("Description of the work performed (required by YouTrack)."}},)"
            R"("required":["issue_id","minutes","description"],"title":"AddWorkItemArgs",)"
            R"("$schema":"https://json-schema.org/draft/2020-12/schema"})");
}

TEST(InputSchema, ExactTextOfNoArgs) {
  // A type with no fields has neither properties nor required, rather than empty ones.
  constexpr std::string_view NO_ARGS =
      R"({"type":"object","title":"NoArgs","$schema":"https://json-schema.org/draft/2020-12/schema"})";
  EXPECT_EQ(compact(input_schema_for<NoArgs>()), NO_ARGS);
}

TEST(InputSchema, MultiLineDescriptionsKeepTheirLineFeeds) {
  // Line feeds inside a field's description are kept in the schema string.
  const auto search = input_schema_for<tools::SearchIssuesArgs>();
  const auto& query = search->find("properties")->as_object().find("query")->as_object();
  EXPECT_EQ(query.find("description")->as_string(),
            "YouTrack search query, e.g. `project: PROJ State: Open #Unresolved`.\n"
            "Defaults to all visible issues when empty.");
  const auto command = input_schema_for<tools::ApplyCommandArgs>();
  const auto& text = command->find("properties")->as_object().find("command")->as_object();
  EXPECT_EQ(text.find("description")->as_string(),
            "The YouTrack command to apply, e.g. `State Fixed`, `Assignee me`,\n"
            "`Priority Critical tag regression`, `Estimation 2h`. This is the way to\n"
            "change state, assignee, priority, type, estimation, tags, and links.");
  // In compact text the kept line feed appears as the two-character escape \n, between the two
  // command examples.
  EXPECT_NE(compact(command).find(R"(`Assignee me`,\n`Priority)"), std::string::npos);
}

// Every argument type, written independently of the field tables: each field as
// name:type:length, "?" marking an optional field, length being the description's.
struct SchemaCase {
  std::string_view title;
  // Points at the accessor, which returns a reference to the shared pointer it holds, so each row
  // calls it to get the schema.
  const std::shared_ptr<const json::Object>& (*schema)();
  // Whitespace-separated words parsed by parse_fields; empty for a type with no fields.
  std::string_view fields;
};

const SchemaCase SCHEMA_CASES[] = {
    {"SearchIssuesArgs", &input_schema_for<tools::SearchIssuesArgs>,
     "query:string?:111 top:integer?:35 skip:integer?:38"},
    {"GetIssueArgs", &input_schema_for<tools::GetIssueArgs>, "issue_id:string:70"},
    {"CreateIssueArgs", &input_schema_for<tools::CreateIssueArgs>,
     "project_short_name:string:54 summary:string:22 description:string?:29 "
     "issue_type:string?:41 assignee:string?:24"},
    {"UpdateIssueArgs", &input_schema_for<tools::UpdateIssueArgs>,
     "issue_id:string:70 summary:string?:20 description:string?:27"},
    {"DeleteIssueArgs", &input_schema_for<tools::DeleteIssueArgs>, "issue_id:string:70"},
    {"ApplyCommandArgs", &input_schema_for<tools::ApplyCommandArgs>,
     "issue_id:string:70 command:string:206"},
    {"ActivitiesArgs", &input_schema_for<tools::ActivitiesArgs>,
     "issue_id:string:70 limit:integer?:45"},
    {"IssueIdArgs", &input_schema_for<tools::IssueIdArgs>, "issue_id:string:70"},
    {"ListCommentsArgs", &input_schema_for<tools::ListCommentsArgs>, "issue_id:string:70"},
    {"AddCommentArgs", &input_schema_for<tools::AddCommentArgs>,
     "issue_id:string:70 text:string:24"},
    {"ListWorkItemsArgs", &input_schema_for<tools::ListWorkItemsArgs>, "issue_id:string:70"},
    {"AddWorkItemArgs", &input_schema_for<tools::AddWorkItemArgs>,
     "issue_id:string:70 minutes:integer:51 description:string:57"},
    {"DeleteWorkItemArgs", &input_schema_for<tools::DeleteWorkItemArgs>,
     "issue_id:string:70 work_item_id:string:19"},
    {"ProjectRefArgs", &input_schema_for<tools::ProjectRefArgs>, "short_name:string:33"},
    {"ListArticlesArgs", &input_schema_for<tools::ListArticlesArgs>,
     "project_short_name:string?:55 query:string?:50 top:integer?:37"},
    {"ArticleIdArgs", &input_schema_for<tools::ArticleIdArgs>, "id:string:72"},
    {"CreateArticleArgs", &input_schema_for<tools::CreateArticleArgs>,
     "project_short_name:string:56 summary:string:24 content:string?:27 parent_id:string?:54"},
    {"UpdateArticleArgs", &input_schema_for<tools::UpdateArticleArgs>,
     "id:string:54 summary:string?:20 content:string?:23"},
    {"ListSprintsArgs", &input_schema_for<tools::ListSprintsArgs>, "board_name:string:46"},
    {"SetSprintArgs", &input_schema_for<tools::SetSprintArgs>,
     "issue_id:string:70 board_name:string:46 sprint_name:string:42"},
    {"ListUsersArgs", &input_schema_for<tools::ListUsersArgs>, "query:string?:66 top:integer?:48"},
    {"GetUserArgs", &input_schema_for<tools::GetUserArgs>, "login:string:22"},
    {"NoArgs", &input_schema_for<NoArgs>, ""},
};

// One field as read from a listing word; the defaults stand for a required field with an empty
// description.
struct ExpectedField {
  std::string name;
  std::string type;
  bool optional = false;
  std::size_t description_length = 0;
};

// Splits the listing on whitespace and each word on its first two colons: "limit:integer?:45"
// gives name limit, type integer, optional true (the ? removed) and description_length 45.
std::vector<ExpectedField> parse_fields(std::string_view listing) {
  std::vector<ExpectedField> fields;
  std::istringstream words{std::string(listing)};
  std::string word;
  while (words >> word) {
    const auto first = word.find(':');
    // Searches after the first colon so the second one is found rather than the first again.
    const auto second = word.find(':', first + 1);
    ExpectedField field;
    field.name = word.substr(0, first);
    field.type = word.substr(first + 1, second - first - 1);
    if (field.type.ends_with('?')) {
      field.optional = true;
      field.type.pop_back();
    }
    field.description_length = std::stoul(word.substr(second + 1));
    fields.push_back(field);
  }
  return fields;
}

void check_property(const ExpectedField& field, const json::Object& property) {
  SCOPED_TRACE(field.name);
  // Builds the exact member list a property should have, in order: type, then format and minimum
  // for integers, then description, then default for optional fields.
  std::vector<std::string> members = {"type"};
  if (field.type == "integer") members.insert(members.end(), {"format", "minimum"});
  members.push_back("description");
  if (field.optional) members.push_back("default");
  EXPECT_EQ(keys_of(property), members);

  const json::Value& type = *property.find("type");
  // An optional field's type is the array [type, "null"] with a null default; a required field has
  // a bare type string.
  if (field.optional) {
    EXPECT_EQ(type, json::Value(json::Array{json::Value(field.type), json::Value("null")}));
    EXPECT_TRUE(property.find("default")->is_null());
  } else {
    EXPECT_EQ(type, json::Value(field.type));
  }
  if (field.type == "integer") {
    EXPECT_EQ(*property.find("format"), json::Value("uint32"));
    // minimum is compared as compact text, so it must be written as 0 and not, say, 0.0.
    EXPECT_EQ(json::to_compact(*property.find("minimum")), "0");
  }
  // Only the description's length is checked, which keeps long texts out of the table; a rewording
  // of the same length still passes.
  EXPECT_EQ(property.find("description")->as_string().size(), field.description_length);
}

TEST(InputSchema, EveryTypeHasItsFieldsInDeclarationOrder) {
  std::size_t optional_fields = 0;
  for (const SchemaCase& c : SCHEMA_CASES) {
    // Labels failures with the listing, or with the title when the listing is empty, so NoArgs is
    // still named.
    SCOPED_TRACE(c.fields.empty() ? c.title : c.fields);
    const auto schema = c.schema();
    const auto fields = parse_fields(c.fields);
    std::vector<std::string> required_names;
    for (const auto& field : fields) {
      if (!field.optional) required_names.push_back(field.name);
    }

    // Expected top-level members: type, then properties only when there are fields, required only
    // when some field is required, and always title and $schema.
    std::vector<std::string> members = {"type"};
    if (!fields.empty()) members.push_back("properties");
    if (!required_names.empty()) members.push_back("required");
    members.insert(members.end(), {"title", "$schema"});
    // Stops this row when members differ, since the lookups below dereference what find returns.
    ASSERT_EQ(keys_of(*schema), members);

    EXPECT_EQ(*schema->find("type"), json::Value("object"));
    EXPECT_EQ(*schema->find("title"), json::Value(c.title));
    EXPECT_EQ(*schema->find("$schema"),
              json::Value("https://json-schema.org/draft/2020-12/schema"));
    if (!required_names.empty()) {
      json::Array expected;
      for (const auto& name : required_names) expected.emplace_back(name);
      EXPECT_EQ(*schema->find("required"), json::Value(expected));
    }
    if (fields.empty()) continue;
    const json::Object& properties = schema->find("properties")->as_object();
    // Equal sizes let the loop match properties to fields by position.
    ASSERT_EQ(properties.size(), fields.size());
    std::size_t i = 0;
    for (const auto& [name, property] : properties) {
      EXPECT_EQ(name, fields[i].name);
      check_property(fields[i], property.as_object());
      if (fields[i].optional) ++optional_fields;
      ++i;
    }
  }
  // Summing optional fields over the rows (3+3+2+1+3+2+2+2) gives 18, which confirms every row's
  // properties were walked.
  EXPECT_EQ(optional_fields, 18u);
}

TEST(InputSchema, EveryRequestOfATypeGivesTheSameObject) {
  // Both calls return a reference to the same held pointer, so they share one object, while
  // another type has its own.
  const auto& first = input_schema_for<tools::SetSprintArgs>();
  const auto& second = input_schema_for<tools::SetSprintArgs>();
  EXPECT_EQ(first.get(), second.get());
  EXPECT_NE(first.get(), input_schema_for<tools::GetUserArgs>().get());
}

// A call on a second thread gets the same object as this one, so the schema is held once per type,
// not once per thread.
TEST(InputSchema, EveryThreadSharesTheOneObject) {
  const auto here = input_schema_for<tools::GetUserArgs>();
  std::shared_ptr<const json::Object> there;
  std::thread other([&] { there = input_schema_for<tools::GetUserArgs>(); });
  // Joins before comparing, so there is written before it is read.
  other.join();
  EXPECT_EQ(here.get(), there.get());
}

}  // namespace
}  // namespace plovane
