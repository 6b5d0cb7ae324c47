// The record writers: pretty layout, declaration order, and the fields a writer leaves out.

#include "platform/json/writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json/reader.h"
#include "tessaly/src/model/all_records.h"

namespace tessaly::model {
namespace {

// Builds a plain JSON value for a record field from text. A text that does not parse fails the
// test, and a default Value is returned so the test can still run on.
plv::json::Value parsed(std::string_view text) {
  auto value = plv::json::parse(text);
  if (!value) ADD_FAILURE() << "test input does not parse: " << value.error().to_string();
  return value ? std::move(*value) : plv::json::Value();
}

// With only idReadable set, an absent resolved and an empty sprints list are left out, while
// customFields is written even when empty and summary and description are written as "".
TEST(WriteIssue, LeavesOutAbsentResolvedAndEmptySprints) {
  const Issue issue{.id_readable = "P-1"};
  EXPECT_EQ(to_pretty_text(issue), R"({
  "idReadable": "P-1",
  "summary": "",
  "description": "",
  "customFields": []
})");
}

TEST(WriteIssue, WritesEveryPartInDeclarationOrder) {
  const Issue issue{
      .id_readable = "P-2",
      .summary = "Crash \"on\" start",
      .description = "line 1\nline 2\t\\ \x01 é /",
      .resolved = 0,
      .custom_fields = {{.name = "Assignee",
                         .value = parsed(R"({"presentation":"Jane","name":"jane"})")},
                        {.name = "Estimation", .value = nullptr}},
      .sprints = {{.id = "1-1", .name = "Sprint 1", .is_current = true, .start = -5}},
  };
  // A Writer over a string gives the same pretty layout as to_pretty_text, with a two-space indent
  // per level.
  std::string text;
  plv::json::Writer writer(text);
  write_record<Issue>(writer, issue);
  // A nullptr custom field value is written as null. A sprint's absent finish is also written as
  // null, unlike the issue's absent resolved, which is left out.
  EXPECT_EQ(text, R"({
  "idReadable": "P-2",
  "summary": "Crash \"on\" start",
  "description": "line 1\nline 2\t\\ \u0001 é /",
  "resolved": 0,
  "customFields": [
    {
      "name": "Assignee",
      "value": {
        "presentation": "Jane",
        "name": "jane"
      }
    },
    {
      "name": "Estimation",
      "value": null
    }
  ],
  "sprints": [
    {
      "id": "1-1",
      "name": "Sprint 1",
      "isCurrent": true,
      "start": -5,
      "finish": null,
      "archived": false
    }
  ]
})");
}

// An empty list is written as "[]" on one line, with no inner line break.
TEST(WriteIssue, ListsAreArraysOfTheRecordObjects) {
  std::string empty;
  plv::json::Writer empty_writer(empty);
  write_list<Issue>(empty_writer, {});
  EXPECT_EQ(empty, "[]");

  // Each list element follows the issue rules on its own: only the second has resolved, so only it
  // writes the key.
  const std::vector<Issue> issues{{.id_readable = "A-1"}, {.id_readable = "A-2", .resolved = 7}};
  EXPECT_EQ(to_pretty_text(issues), R"([
  {
    "idReadable": "A-1",
    "summary": "",
    "description": "",
    "customFields": []
  },
  {
    "idReadable": "A-2",
    "summary": "",
    "description": "",
    "resolved": 7,
    "customFields": []
  }
])");
  // The empty-list layout holds for any record type, here custom fields.
  EXPECT_EQ(to_pretty_text(std::vector<CustomField>{}), "[]");
}

// A link type always writes name and directed; localizedName, sourceToTarget and targetToSource
// are written only when present.
TEST(WriteIssueLinkType, WritesOnlyThePresentOptionalTexts) {
  EXPECT_EQ(to_pretty_text(IssueLinkType{.localized_name = "x"}), R"({
  "name": "",
  "localizedName": "x",
  "directed": false
})");
  // An empty localizedName that is present is still written, so presence, not emptiness, decides.
  const IssueLinkType all{.name = "Depend",
                          .localized_name = "",
                          .source_to_target = "is required for",
                          .target_to_source = "depends on",
                          .directed = true};
  EXPECT_EQ(to_pretty_text(all), R"({
  "name": "Depend",
  "localizedName": "",
  "sourceToTarget": "is required for",
  "targetToSource": "depends on",
  "directed": true
})");
}

// The link type nests with only its present optional text, and the issues nest through the issue
// writer, so its omission rules hold one level down.
TEST(WriteIssueLink, NestsTheLinkTypeAndTheIssueWriter) {
  const IssueLink link{.link_type = {.name = "Relates", .source_to_target = "relates to"},
                       .issues = {{.id_readable = "P-9"}}};
  EXPECT_EQ(to_pretty_text(std::vector<IssueLink>{link}), R"([
  {
    "linkType": {
      "name": "Relates",
      "sourceToTarget": "relates to",
      "directed": false
    },
    "issues": [
      {
        "idReadable": "P-9",
        "summary": "",
        "description": "",
        "customFields": []
      }
    ]
  }
])");
}

// Absent created and updated are written as null, unlike an issue's resolved, and negative
// timestamps such as -2 are written as they are.
TEST(WriteComment, WritesAbsentTimeStampsAsNull) {
  std::string text;
  plv::json::Writer writer(text);
  // The first comment sets only id, so the second shows which values come from the fields and
  // which are defaults.
  write_list<IssueComment>(writer, {{.id = "4-1"},
                                    {.id = "4-2",
                                     .created = 1,
                                     .updated = -2,
                                     .text = "t",
                                     .author = {.login = "j", .full_name = "Jane"}}});
  EXPECT_EQ(text, R"([
  {
    "id": "4-1",
    "created": null,
    "updated": null,
    "text": "",
    "author": {
      "login": "",
      "fullName": ""
    }
  },
  {
    "id": "4-2",
    "created": 1,
    "updated": -2,
    "text": "t",
    "author": {
      "login": "j",
      "fullName": "Jane"
    }
  }
])");
}

// A full work item writes id, date, duration, author and text in that order; the unset author is
// written as an object of empty strings, not null.
TEST(WriteWorkItem, WritesTheDurationObject) {
  const WorkItemFull item{.id = "8-1",
                          .date = 1700000000000,
                          .duration = {.minutes = 90, .presentation = "1h 30m"},
                          .text = "review"};
  EXPECT_EQ(to_pretty_text(item), R"({
  "id": "8-1",
  "date": 1700000000000,
  "duration": {
    "minutes": 90,
    "presentation": "1h 30m"
  },
  "author": {
    "login": "",
    "fullName": ""
  },
  "text": "review"
})");
  // The duration on its own, as the work-item writers write it under its key.
  std::string text;
  // write_record with the type deduced from the argument writes the duration at the writer's
  // current depth, so it is indented as a member of the enclosing object.
  plv::json::Writer writer(text);
  writer.begin_object();
  writer.key("duration");
  write_record(writer, item.duration);
  writer.end_object();
  EXPECT_EQ(text, R"({
  "duration": {
    "minutes": 90,
    "presentation": "1h 30m"
  }
})");
}

// added and removed are written in their stored key order, "z" before "a", not sorted. A set field
// with no custom field writes "customField": null.
TEST(WriteActivity, WritesAddedAndRemovedBackWithTheirKeyOrder) {
  const Activity activity{
      .id = "A-1",
      .timestamp = 5,
      .category = {.id = "CustomFieldCategory"},
      .field = ActivityField{.name = "State"},
      .added = parsed(R"([{"name":"Fixed","id":"2","$type":"StateBundleElement"}])"),
      .removed = parsed(R"({"z":[],"a":{}})"),
  };
  EXPECT_EQ(to_pretty_text(activity), R"({
  "id": "A-1",
  "timestamp": 5,
  "author": {
    "login": "",
    "fullName": ""
  },
  "category": {
    "id": "CustomFieldCategory"
  },
  "field": {
    "name": "State",
    "customField": null
  },
  "added": [
    {
      "name": "Fixed",
      "id": "2",
      "$type": "StateBundleElement"
    }
  ],
  "removed": {
    "z": [],
    "a": {}
  }
})");
  // A default activity writes every key: zero timestamp, empty author and category, and null
  // field, added and removed.
  EXPECT_EQ(to_pretty_text(Activity{.id = "A-2"}), R"({
  "id": "A-2",
  "timestamp": 0,
  "author": {
    "login": "",
    "fullName": ""
  },
  "category": {
    "id": ""
  },
  "field": null,
  "added": null,
  "removed": null
})");
}

// An article always writes all twelve keys; absent references, visibility and reporter become
// null, and an empty tag list becomes [].
TEST(WriteArticle, WritesAllTwelveKeys) {
  std::string text;
  plv::json::Writer writer(text);
  write_record<Article>(writer, Article{});
  EXPECT_EQ(text, R"({
  "id": "",
  "idReadable": "",
  "summary": "",
  "content": "",
  "updated": 0,
  "created": 0,
  "hasChildren": false,
  "parentArticle": null,
  "project": null,
  "tags": [],
  "visibility": null,
  "reporter": null
})");

  // Each reference writes its own fixed key set with defaults for unset parts: id, idReadable and
  // summary for the parent, id, shortName and name for the project.
  const Article article{
      .id = "1",
      .parent_article = ArticleRef{.id_readable = "KB-A-1"},
      .project = ArticleProjectRef{.short_name = "KB"},
      .tags = {{.id = "t", .name = "docs"}},
      .visibility = parsed(R"({"$type":"LimitedVisibility","permittedUsers":[]})"),
      .reporter = Author{.login = "j"}};
  EXPECT_EQ(to_pretty_text(article), R"({
  "id": "1",
  "idReadable": "",
  "summary": "",
  "content": "",
  "updated": 0,
  "created": 0,
  "hasChildren": false,
  "parentArticle": {
    "id": "",
    "idReadable": "KB-A-1",
    "summary": ""
  },
  "project": {
    "id": "",
    "shortName": "KB",
    "name": ""
  },
  "tags": [
    {
      "id": "t",
      "name": "docs"
    }
  ],
  "visibility": {
    "$type": "LimitedVisibility",
    "permittedUsers": []
  },
  "reporter": {
    "login": "j",
    "fullName": ""
  }
})");
  // Visibility may be any JSON value; a bare string is written as is between tags and reporter.
  // The search string includes the two-space indent and closing brace to check that position.
  const std::string with_text = to_pretty_text(Article{.visibility = plv::json::Value("public")});
  EXPECT_NE(
      with_text.find("\n  \"tags\": [],\n  \"visibility\": \"public\",\n  \"reporter\": null\n}"),
      std::string::npos)
      << with_text;
}

TEST(WriteProject, WritesTheLeaderOrNull) {
  // An absent leader is written as null; the other project fields still appear with their
  // defaults.
  EXPECT_EQ(to_pretty_text(Project{.id = "0-1", .short_name = "P"}), R"({
  "id": "0-1",
  "shortName": "P",
  "name": "",
  "description": "",
  "archived": false,
  "leader": null
})");
  std::string text;
  plv::json::Writer writer(text);
  // A present leader nests as a full user with all five keys, email and fullName as "" when unset.
  write_record<Project>(writer, Project{.id = "0-1",
                                        .short_name = "P",
                                        .archived = true,
                                        .leader = User{.id = "1-1", .login = "j", .banned = true}});
  EXPECT_EQ(text, R"({
  "id": "0-1",
  "shortName": "P",
  "name": "",
  "description": "",
  "archived": true,
  "leader": {
    "id": "1-1",
    "login": "j",
    "fullName": "",
    "email": "",
    "banned": true
  }
})");
}

TEST(WriteRecords, SmallRecordsKeepTheirKeyOrder) {
  // A default user writes all five keys in order, with empty strings and false.
  EXPECT_EQ(to_pretty_text(User{}), R"({
  "id": "",
  "login": "",
  "fullName": "",
  "email": "",
  "banned": false
})");
  // The compact expected strings spell out the same two-space layout with explicit line breaks.
  EXPECT_EQ(to_pretty_text(std::vector<AgileBoard>{{.id = "1", .name = "Board"}}),
            "[\n  {\n    \"id\": \"1\",\n    \"name\": \"Board\"\n  }\n]");
  // A bundle value writes name, description and isResolved, with description "" when unset.
  EXPECT_EQ(to_pretty_text(BundleValue{.name = "Fixed", .is_resolved = true}),
            "{\n  \"name\": \"Fixed\",\n  \"description\": \"\",\n  \"isResolved\": true\n}");
  // A size of 9223372036854775807, the largest i64, is written with all its digits.
  EXPECT_EQ(to_pretty_text(Attachment{.id = "9", .size = 9223372036854775807}), R"({
  "id": "9",
  "name": "",
  "url": "",
  "size": 9223372036854775807,
  "mimeType": "",
  "created": 0,
  "author": {
    "login": "",
    "fullName": ""
  }
})");
}

// A tool body writes records as members of its own result object.
TEST(WriteRecords, NestInsideACallersObject) {
  // Records and lists written after key() become members of the caller's object and take the
  // indentation of that depth; the caller opens and closes the object itself.
  std::string text;
  plv::json::Writer writer(text);
  writer.begin_object();
  writer.key("issue");
  write_record<Issue>(writer, Issue{.id_readable = "P-1"});
  writer.key("comments");
  write_list<IssueComment>(writer, {});
  writer.key("author");
  write_record<Author>(writer, Author{.login = "j", .full_name = "J"});
  writer.key("user");
  // With no template argument the writer is chosen from the argument type, here User.
  write_record(writer, User{.login = "u"});
  writer.end_object();
  EXPECT_EQ(text, R"({
  "issue": {
    "idReadable": "P-1",
    "summary": "",
    "description": "",
    "customFields": []
  },
  "comments": [],
  "author": {
    "login": "j",
    "fullName": "J"
  },
  "user": {
    "id": "",
    "login": "u",
    "fullName": "",
    "email": "",
    "banned": false
  }
})");
}

}  // namespace
}  // namespace tessaly::model
