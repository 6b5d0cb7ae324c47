// Realistic tracker answers read and written back: what the tools print, and that a written
// record reads back as the same record.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/json/read_as.h"
#include "tessaly/src/model/all_records.h"

namespace tessaly::model {
namespace {

// Read a body, write it pretty, read that text again: the two records must be equal and the
// second writing must give the same text.
template <class T>
std::string expect_round_trip(std::string_view body) {
  // The tracker body may carry keys the record has no field for, so the written text can be
  // shorter than the body; only the second reading must match the first exactly.
  auto first = plv::json::read_text<T>(body);
  // When the body does not read there is nothing to write: the test is marked failed and an empty
  // string is returned, so a caller comparing text also fails.
  if (!first) {
    ADD_FAILURE() << first.error().to_string();
    return {};
  }
  const std::string text = to_pretty_text(*first);
  // Reading the written text again checks that the writer's output satisfies the reader's own
  // rules; on failure the text is put in the message so the bad output can be seen.
  auto second = plv::json::read_text<T>(text);
  if (!second) {
    ADD_FAILURE() << second.error().to_string() << "\n" << text;
    return text;
  }
  // Equal records show the writer keeps every field the reader fills.
  EXPECT_EQ(*first, *second);
  // The same text on a second writing shows the layout is stable: once a body has passed through
  // the record, another pass changes nothing.
  EXPECT_EQ(to_pretty_text(*second), text);
  // The text is returned so a test can also check exact layout or search it for one part.
  return text;
}

// A list of two issues with keys the record keeps, keys it drops, nulls, escapes and both
// timestamp cases, so one expected text shows each rule at work.
constexpr std::string_view SEARCH_ANSWER = R"([
  {
    "$type": "Issue",
    "id": "2-17",
    "idReadable": "DEMO-17",
    "summary": "Login page shows \"500\" after upgrade",
    "description": "Steps:\n1. open /login\n2. see the error",
    "resolved": null,
    "created": 1700000000000,
    "reporter": {"$type": "User", "login": "jane", "ringId": "a-b-c"},
    "customFields": [
      {"$type": "SingleEnumIssueCustomField", "id": "92-1", "name": "Priority",
       "value": {"$type": "EnumBundleElement", "name": "Major", "id": "67-1", "color": {"id": "20"}}},
      {"$type": "StateIssueCustomField", "name": "State",
       "value": {"name": "Open", "isResolved": false, "$type": "StateBundleElement"}},
      {"$type": "SingleUserIssueCustomField", "name": "Assignee", "value": null},
      {"$type": "PeriodIssueCustomField", "name": "Estimation",
       "value": {"$type": "PeriodValue", "minutes": 120, "presentation": "2h"}},
      {"$type": "MultiVersionIssueCustomField", "name": "Fix versions",
       "value": [{"name": "1.0"}, {"name": "1.1"}]},
      {"$type": "SimpleIssueCustomField", "name": "Story points", "value": 2.5},
      {"$type": "TextIssueCustomField", "name": "Notes",
       "value": {"$type": "TextFieldValue", "text": "see \u00e9t\u00e9 notes"}}
    ]
  },
  {
    "$type": "Issue",
    "idReadable": "DEMO-3",
    "summary": "Closed one",
    "description": null,
    "resolved": 1699999999000,
    "customFields": [],
    "sprints": [{"$type": "Sprint", "id": "108-4", "name": "Sprint 4", "isCurrent": false,
                 "start": 1699000000000, "finish": 1700200000000, "archived": true}]
  }
]
)";

TEST(RoundTrip, IssueSearchAnswer) {
  const std::string text = expect_round_trip<std::vector<Issue>>(SEARCH_ANSWER);
  EXPECT_EQ(text, R"([
  {
    "idReadable": "DEMO-17",
    "summary": "Login page shows \"500\" after upgrade",
    "description": "Steps:\n1. open /login\n2. see the error",
    "customFields": [
      {
        "name": "Priority",
        "value": {
          "$type": "EnumBundleElement",
          "name": "Major",
          "id": "67-1",
          "color": {
            "id": "20"
          }
        }
      },
      {
        "name": "State",
        "value": {
          "name": "Open",
          "isResolved": false,
          "$type": "StateBundleElement"
        }
      },
      {
        "name": "Assignee",
        "value": null
      },
      {
        "name": "Estimation",
        "value": {
          "$type": "PeriodValue",
          "minutes": 120,
          "presentation": "2h"
        }
      },
      {
        "name": "Fix versions",
        "value": [
          {
            "name": "1.0"
          },
          {
            "name": "1.1"
          }
        ]
      },
      {
        "name": "Story points",
        "value": 2.5
      },
      {
        "name": "Notes",
        "value": {
          "$type": "TextFieldValue",
          "text": "see été notes"
        }
      }
    ]
  },
  {
    "idReadable": "DEMO-3",
    "summary": "Closed one",
    "description": "",
    "resolved": 1699999999000,
    "customFields": [],
    "sprints": [
      {
        "id": "108-4",
        "name": "Sprint 4",
        "isCurrent": false,
        "start": 1699000000000,
        "finish": 1700200000000,
        "archived": true
      }
    ]
  }
])");
}

// These detail records are checked only for reading back equal and writing stably; only the
// activity list is also searched for one exact part.
TEST(RoundTrip, IssueDetailParts) {
  // The second comment has a null text and null author names, so nulls must read and write back as
  // the same record.
  expect_round_trip<std::vector<IssueComment>>(R"([
    {"$type":"IssueComment","id":"4-1","created":1700000000000,"updated":null,
     "text":"Reproduced on **staging**.","author":{"$type":"User","login":"jane","fullName":"Jane Doe"}},
    {"id":"4-2","text":null,"author":{"login":null,"fullName":null}}])");
  // The work item's "$type" and the duration's "$type" have no field, so they are dropped on the
  // first reading and the second reading sees none.
  expect_round_trip<std::vector<WorkItem>>(R"([
    {"$type":"IssueWorkItem","date":1700000000000,"duration":{"$type":"DurationValue","minutes":45,
     "presentation":"45m"},"author":{"login":"jane","fullName":"Jane Doe"},"text":"triage"}])");
  expect_round_trip<std::vector<WorkItemFull>>(R"([
    {"id":"111-2","date":1700000000000,"duration":{"minutes":480,"presentation":"1d"},
     "author":{"login":"joe"},"text":""}])");
  // "thumbnailURL" is null in the body; the round trip passes whether the record keeps it or not,
  // as long as both readings agree.
  expect_round_trip<std::vector<Attachment>>(R"([
    {"$type":"IssueAttachment","id":"8-3","name":"trace.log","url":"/api/files/8-3?sign=x",
     "size":20480,"mimeType":"text/plain","created":1700000000000,
     "author":{"login":"jane","fullName":"Jane Doe"},"thumbnailURL":null}])");
  // The second link type has no "$type" or "id" and a localized name; the first has an empty but
  // present "targetToSource", which must survive the round trip as present.
  expect_round_trip<std::vector<IssueLinkType>>(R"([
    {"$type":"IssueLinkType","id":"46-0","name":"Relates","localizedName":null,
     "sourceToTarget":"relates to","targetToSource":"","directed":false},
    {"name":"Subtask","localizedName":"Unteraufgabe","sourceToTarget":"parent for",
     "targetToSource":"subtask of","directed":true}])");
  // "added" and "removed" take different shapes: arrays of bundle elements in the first activity,
  // a string and a null in the second, so the record must hold them as plain JSON values.
  const std::string activities = expect_round_trip<std::vector<Activity>>(R"([
    {"$type":"CustomFieldActivityItem","id":"1.2-3","timestamp":1700000000000,
     "author":{"login":"jane","fullName":"Jane Doe"},"category":{"id":"CustomFieldCategory"},
     "field":{"$type":"CustomFilterField","name":"State","customField":{"name":"State",
     "fieldType":{"id":"state[1]"}}},
     "added":[{"$type":"StateBundleElement","name":"Fixed","id":"73-2"}],
     "removed":[{"name":"Open","id":"73-0","$type":"StateBundleElement"}]},
    {"id":"1.2-4","timestamp":1700000001000,"author":{"login":"joe","fullName":"Joe"},
     "category":{"id":"CommentsCategory"},"field":null,"added":"text of the comment",
     "removed":null}])");
  // The removed element comes back with the body's key order (name, id, $type) rather than sorted.
  // Six spaces of indent places the array inside the first object of the written list.
  EXPECT_NE(activities.find(R"("removed": [
      {
        "name": "Open",
        "id": "73-0",
        "$type": "StateBundleElement"
      }
    ])"),
            std::string::npos)
      << activities;
}

TEST(RoundTrip, ProjectsBoardsUsersAndArticles) {
  // The first project has a null description and a full leader with "$type"; the second has a null
  // leader, which the writer puts back as null.
  expect_round_trip<std::vector<Project>>(R"([
    {"$type":"Project","id":"0-0","shortName":"DEMO","name":"Demo project","description":null,
     "archived":false,"leader":{"$type":"User","id":"1-1","login":"jane","fullName":"Jane Doe",
     "email":"jane@example.com","banned":false}},
    {"id":"0-1","shortName":"OLD","name":"Old","archived":true,"leader":null}])");
  // One board in a list; the board's "$type" is dropped on reading.
  expect_round_trip<std::vector<AgileBoard>>(
      R"([{"$type":"Agile","id":"108-0","name":"Demo board"}])");
  // "guest" is not a user field and is dropped; the second user has no email, which must read the
  // same on both passes.
  expect_round_trip<std::vector<User>>(R"([
    {"id":"1-1","login":"jane","fullName":"Jane Doe","email":null,"banned":false,"guest":false},
    {"id":"1-2","login":"guest","fullName":"Guest","banned":true}])");
  // A single article rather than a list, with nested references, tags and a visibility object.
  const std::string article = expect_round_trip<Article>(R"({
    "$type":"Article","id":"139-2","idReadable":"DEMO-A-2","summary":"Setup",
    "content":"Install the agent.\n\n```sh\nmake\n```","updated":1700000500000,
    "created":1700000000000,"hasChildren":false,
    "parentArticle":{"$type":"Article","id":"139-1","idReadable":"DEMO-A-1","summary":"Guides"},
    "project":{"$type":"Project","id":"0-0","shortName":"DEMO","name":"Demo project"},
    "tags":[{"$type":"Tag","id":"6-0","name":"howto"}],
    "visibility":{"$type":"LimitedVisibility","permittedGroups":[{"name":"devs"}],"permittedUsers":[]},
    "reporter":{"$type":"User","login":"jane","fullName":"Jane Doe"}})");
  // Visibility is held as a plain value, so its "$type" and both permitted lists come back in body
  // order. The trailing comma in the searched text shows another key follows visibility.
  EXPECT_NE(article.find(R"("visibility": {
    "$type": "LimitedVisibility",
    "permittedGroups": [
      {
        "name": "devs"
      }
    ],
    "permittedUsers": []
  },)"),
            std::string::npos)
      << article;
}

// Records and lists of records read by naming their type, beside the JSON facility's own lists
// of any values.
TEST(RoundTrip, BodiesReadByNamingTheirType) {
  // Whitespace around the value is accepted, and a user needs only its login to read.
  auto user = plv::json::read_text<User>(R"( {"login":"jane"} )");
  ASSERT_TRUE(user.has_value());
  EXPECT_EQ(user->login, "jane");
  // A record can also be given as an array of its fields in declaration order, here id then name.
  auto boards = plv::json::read_text<std::vector<AgileBoard>>(R"([["1","B"]])");
  ASSERT_TRUE(boards.has_value());
  EXPECT_EQ(*boards, (std::vector<AgileBoard>{{.id = "1", .name = "B"}}));
  // plv::json::Array reads any values with no record rules, so an object and a number may sit side
  // by side.
  auto any = plv::json::read_text<plv::json::Array>(R"([{"b":1},2])");
  ASSERT_TRUE(any.has_value());
  EXPECT_EQ(any->size(), 2u);
  // A second value after the first object is refused as trailing characters. Column 20 is counted
  // from 1: the first object takes columns 1 to 18, the space is column 19, and the second brace
  // is column 20.
  auto issue = plv::json::read_text<Issue>(R"({"idReadable":"a"} {})");
  ASSERT_FALSE(issue.has_value());
  EXPECT_EQ(issue.error().to_string(), "trailing characters at line 1 column 20");
}

}  // namespace
}  // namespace tessaly::model
