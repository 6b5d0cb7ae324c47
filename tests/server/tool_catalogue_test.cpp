/*
 * Checks the catalogue that build_tool_catalogue produces and the ToolCatalogue rules it relies
 * on. The tables fix each tool's description text and length in registration order, and the names
 * in the order list_tools returns them. Lookups go by exact name. Further tests pin down four
 * rules: tools that share an argument type share one schema object, also across separately built
 * catalogues; inserting a name again replaces its entry; names are matched byte for byte; and
 * listing sorts names as unsigned bytes.
 */
#include "src/server/tool_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace plovane {
namespace {

struct DescriptionCase {
  std::string_view name;
  // A second check on the same text, which reports an added or lost character as a plain count.
  std::size_t length;
  std::string_view description;
};

// Registration order, with the length of each description as published.
constexpr DescriptionCase DESCRIPTIONS[] = {
    {"search_issues", 193,
     "Search issues with a YouTrack query (e.g. `project: PROJ State: Open #Unresolved`). `top` "
     "limits the count, `skip` offsets for paging. Returns id, summary, custom fields, assignee, "
     "and sprints."},
    {"get_issue", 151,
     "Get a single issue by its readable ID (e.g. `PROJ-123`) or database ID, including "
     "description, custom fields, comments, work items, sprints, and links."},
    {"create_issue", 118,
     "Create a new issue. Requires the project short name and a summary; description, issue "
     "type, and assignee are optional."},
    {"update_issue", 54, "Update an existing issue's summary and/or description."},
    {"delete_issue", 26, "Delete an issue by its ID."},
    {"apply_command", 192,
     "Apply a YouTrack command to an issue (e.g. `State Fixed`, `Assignee me`, `tag "
     "regression`, `Priority Critical`). General-purpose way to change fields, tags, and links "
     "via the command language."},
    {"get_issue_activities", 53, "Get the change history (activity stream) of an issue."},
    {"list_issue_custom_fields", 60,
     "List the custom fields and their current values on an issue."},
    {"list_issue_attachments", 38, "List the file attachments on an issue."},
    {"list_link_types", 118,
     "List the issue link types configured on the instance (e.g. Relates, Depends on), "
     "including the command-language verbs."},
    {"list_comments", 59, "List comments on an issue, including author and timestamps."},
    {"add_comment", 26, "Add a comment to an issue."},
    {"list_work_items", 54, "List time-tracking work items logged against an issue."},
    {"add_work_item", 121,
     "Log a time-tracking work item against an issue. Requires the issue ID, a positive "
     "duration in minutes, and a description."},
    {"delete_work_item", 43, "Delete a work item from an issue by its ID."},
    {"list_projects", 88,
     "List all projects, including short name, name, description, archived status, and "
     "leader."},
    {"get_project", 39, "Get a single project by its short name."},
    {"list_project_states", 63, "List the valid State values for a project's State custom field."},
    {"list_project_vcs_processors", 60,
     "List the VCS integration processors configured on a project."},
    {"list_articles", 94,
     "List knowledge base articles, optionally filtered by project short name and/or a search "
     "query."},
    {"get_article", 65, "Get a single knowledge base article by ID, including its content."},
    {"create_article", 129,
     "Create a new knowledge base article. Requires the project short name and a summary; "
     "content and a parent article ID are optional."},
    {"update_article", 52, "Update an existing article's summary and/or content."},
    {"delete_article", 38, "Delete a knowledge base article by ID."},
    {"list_boards", 32, "List agile boards (id and name)."},
    {"list_sprints", 49, "List the sprints on an agile board by board name."},
    {"set_issue_sprint", 72,
     "Assign an issue to a sprint on an agile board (both identified by name)."},
    {"get_current_user", 35, "Get the current authenticated user."},
    {"list_users", 86,
     "List users, optionally filtered by a query string matching login, full name, or email."},
    {"get_user", 27, "Get a single user by login."},
};

// Every tool name, in the byte order in which the server lists them: the fixed list the other
// tests take from the catalogue.
constexpr std::string_view LISTING_ORDER[] = {
    "add_comment",
    "add_work_item",
    "apply_command",
    "create_article",
    "create_issue",
    "delete_article",
    "delete_issue",
    "delete_work_item",
    "get_article",
    "get_current_user",
    "get_issue",
    "get_issue_activities",
    "get_project",
    "get_user",
    "list_articles",
    "list_boards",
    "list_comments",
    "list_issue_attachments",
    "list_issue_custom_fields",
    "list_link_types",
    "list_project_states",
    "list_project_vcs_processors",
    "list_projects",
    "list_sprints",
    "list_users",
    "list_work_items",
    "search_issues",
    "set_issue_sprint",
    "update_article",
    "update_issue",
};

TEST(ToolCatalogue, ListsThirtyToolsByNameInByteOrder) {
  const ToolCatalogue catalogue = build_tool_catalogue();
  const std::vector<ToolDescription> tools = catalogue.list_tools();
  // Thirty names; a tool added or dropped changes the count and stops the test before the
  // per-index checks.
  ASSERT_EQ(tools.size(), std::size(LISTING_ORDER));
  for (std::size_t i = 0; i < tools.size(); ++i) {
    // Compared index by index, so the first place where the order differs is reported with its
    // position.
    EXPECT_EQ(tools[i].name, LISTING_ORDER[i]) << "at " << i;
    // Every built tool must carry a schema, although ToolCatalogue itself accepts nullptr, as the
    // insertion tests below show.
    EXPECT_NE(tools[i].input_schema, nullptr) << tools[i].name;
  }
}

TEST(ToolCatalogue, DescriptionsAreExact) {
  const ToolCatalogue catalogue = build_tool_catalogue();
  for (const DescriptionCase& c : DESCRIPTIONS) {
    SCOPED_TRACE(c.name);
    // ASSERT ends this case when a tool is missing, so entry is never dereferenced while null.
    const CatalogueEntry* entry = catalogue.lookup_tool(c.name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->tool.name, c.name);
    EXPECT_EQ(entry->tool.description, c.description);
    EXPECT_EQ(entry->tool.description.size(), c.length);
    // Each built entry must carry a handler, unlike the bare entries inserted by the tests below.
    EXPECT_NE(entry->handler, nullptr);
  }
}

TEST(ToolCatalogue, ToolsOfOneArgumentTypeShareOneSchema) {
  const ToolCatalogue catalogue = build_tool_catalogue();
  // Raw pointers are compared, so equality means the very same schema object, not just equal
  // contents. lookup_tool's result is dereferenced without a check, so each name passed in must
  // exist.
  const auto schema_of = [&](std::string_view name) {
    return catalogue.lookup_tool(name)->tool.input_schema.get();
  };
  EXPECT_EQ(schema_of("list_issue_custom_fields"), schema_of("list_issue_attachments"));
  EXPECT_EQ(schema_of("get_project"), schema_of("list_project_states"));
  EXPECT_EQ(schema_of("get_project"), schema_of("list_project_vcs_processors"));
  EXPECT_EQ(schema_of("get_article"), schema_of("delete_article"));
  // The four tools without arguments share the one empty type.
  EXPECT_EQ(schema_of("list_link_types"), schema_of("list_boards"));
  EXPECT_EQ(schema_of("list_projects"), schema_of("list_boards"));
  EXPECT_EQ(schema_of("get_current_user"), schema_of("list_boards"));
  // A second catalogue reuses the schemas.
  EXPECT_EQ(build_tool_catalogue().lookup_tool("get_user")->tool.input_schema.get(),
            schema_of("get_user"));
}

TEST(ToolCatalogue, LookupMatchesNamesExactly) {
  const ToolCatalogue catalogue = build_tool_catalogue();
  // A different case, surrounding spaces, a hyphen in place of the underscore, the empty name and
  // a shorter prefix must each miss.
  constexpr std::string_view NOT_FOUND[] = {
      "Search_Issues", "search_issues ", " search_issues", "search-issues", "", "search_issue"};
  for (std::string_view name : NOT_FOUND) {
    SCOPED_TRACE(name);
    EXPECT_EQ(catalogue.lookup_tool(name), nullptr);
  }
  EXPECT_NE(catalogue.lookup_tool("search_issues"), nullptr);
}

TEST(ToolCatalogue, InsertingANameAgainReplacesTheEntry) {
  ToolCatalogue catalogue;
  // These entries have no handler and no schema; only names and descriptions are compared.
  catalogue.insert({.tool = {.name = "b", .description = "first", .input_schema = nullptr}});
  catalogue.insert({.tool = {.name = "a", .description = "other", .input_schema = nullptr}});
  catalogue.insert({.tool = {.name = "b", .description = "second", .input_schema = nullptr}});
  const auto tools = catalogue.list_tools();
  // The second insertion of b replaces the first rather than adding a third entry, and the listing
  // puts a before b whatever the insertion order.
  ASSERT_EQ(tools.size(), 2u);
  EXPECT_EQ(tools[0].name, "a");
  EXPECT_EQ(tools[1].description, "second");
}

TEST(ToolCatalogue, ListingComparesBytesAsUnsigned) {
  ToolCatalogue catalogue;
  // The first name begins with a byte whose high bit is set: compared as a signed char it would
  // sort before "a", but compared as unsigned it sorts after "z".
  for (std::string_view name : {"\xC3\xA9", "z", "ab", "a"}) {
    catalogue.insert({.tool = {.name = name, .description = "", .input_schema = nullptr}});
  }
  std::vector<std::string_view> names;
  for (const auto& tool : catalogue.list_tools()) names.push_back(tool.name);
  // A prefix sorts before the longer name, so "a" comes before "ab".
  EXPECT_EQ(names, (std::vector<std::string_view>{"a", "ab", "z", "\xC3\xA9"}));
}

}  // namespace
}  // namespace plovane
