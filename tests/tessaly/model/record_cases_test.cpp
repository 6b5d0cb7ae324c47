// Each record's own rules read from text: required fields, nulls per field, array forms, and
// the readers of an optional record or of a list that null leaves empty.

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tests/tessaly/model/outcome.h"

namespace tessaly::model {
namespace {

using testing::from_text;
using testing::ReadCase;

// The compact text of an issue read from nothing but idReadable "P-1": summary and description
// come out as empty strings and customFields as an empty list, while resolved and sprints are left
// out, since the cases below write them only when the body gives them a value.
constexpr std::string_view ONLY_ID_READABLE =
    R"({"idReadable":"P-1","summary":"","description":"","customFields":[]})";
// The compact text of an article with no members: empty texts, zero times, hasChildren false, the
// optional parts null and tags empty. Several cases expect exactly this text for null tags,
// content, parentArticle or visibility, which shows that null in those fields reads the same as
// absence.
constexpr std::string_view EMPTY_ARTICLE =
    R"({"id":"","idReadable":"","summary":"","content":"","updated":0,"created":0,)"
    R"("hasChildren":false,"parentArticle":null,"project":null,"tags":[],"visibility":null,)"
    R"("reporter":null})";

// Runs each case's reader on its body and compares the whole result text. A reader returns either
// the record written compactly or "error: " with the position, so one comparison checks both what
// was read and where a failure was reported.
void expect_cases(std::span<const ReadCase> cases) {
  for (const ReadCase& c : cases) {
    // Both traces are kept so that a failing case is reported with its description and with the
    // exact body that was read.
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(c.body);
    EXPECT_EQ(c.read(c.body), c.expected);
  }
}

// Columns in the expected errors are the 1-based position of the last byte read. For
// `{"summary":"s"}` the missing field is reported at column 15, its closing brace. For the
// duplicate, the second "idReadable" runs from column 19 to 30, so the error lands on its closing
// quote. For `{"idReadable":null}` column 18 is the last byte of null. A field left out is not the
// same as a field set to null: resolved accepts null as absent, but idReadable and sprints reject
// it.
constexpr ReadCase ISSUE_CASES[] = {
    {"an issue with only its id", &from_text<Issue>, R"({"idReadable":"P-1"})", ONLY_ID_READABLE},
    {"null summary and description are empty", &from_text<Issue>,
     R"({"idReadable":"P-1","summary":null,"description":null})", ONLY_ID_READABLE},
    {"an array of one text is an issue", &from_text<Issue>, R"(["P-1"])", ONLY_ID_READABLE},
    {"an issue without idReadable", &from_text<Issue>, R"({"summary":"s"})",
     "error: missing field `idReadable` at line 1 column 15"},
    {"idReadable twice", &from_text<Issue>, R"({"idReadable":"a","idReadable":"b"})",
     "error: duplicate field `idReadable` at line 1 column 30"},
    {"idReadable in other letter case names no field", &from_text<Issue>,
     R"({"idreadable":"a","IdReadable":"b"})",
     "error: missing field `idReadable` at line 1 column 35"},
    {"idReadable null", &from_text<Issue>, R"({"idReadable":null})",
     "error: invalid type: null, expected a string at line 1 column 18"},
    {"resolved 1.5", &from_text<Issue>, R"({"idReadable":"a","resolved":1.5})",
     "error: invalid type: floating point `1.5`, expected i64 at line 1 column 32"},
    {"resolved 0 is present", &from_text<Issue>, R"({"idReadable":"a","resolved":0})",
     R"({"idReadable":"a","summary":"","description":"","resolved":0,"customFields":[]})"},
    {"resolved -5", &from_text<Issue>, R"({"idReadable":"a","resolved":-5})",
     R"({"idReadable":"a","summary":"","description":"","resolved":-5,"customFields":[]})"},
    {"resolved null is absent", &from_text<Issue>, R"({"idReadable":"a","resolved":null})",
     R"({"idReadable":"a","summary":"","description":"","customFields":[]})"},
    {"sprints null", &from_text<Issue>, R"({"idReadable":"a","sprints":null})",
     "error: invalid type: null, expected a sequence at line 1 column 32"},
    {"the tracker's $type is skipped at every level", &from_text<Issue>,
     R"({"$type":"Issue","idReadable":"a","customFields":[{"$type":"SingleEnumIssueCustomField",)"
     R"("name":"Priority","value":{"$type":"EnumBundleElement","name":"Major"}}],)"
     R"("sprints":[{"$type":"Sprint","id":"1","name":"S"}]})",
     R"({"idReadable":"a","summary":"","description":"","customFields":[{"name":"Priority",)"
     R"("value":{"$type":"EnumBundleElement","name":"Major"}}],"sprints":[{"id":"1","name":"S",)"
     R"("isCurrent":false,"start":null,"finish":null,"archived":false}]})"},
    {"a sprint without archived", &from_text<Sprint>,
     R"({"id":"1","name":"S","isCurrent":true,"start":10})",
     R"({"id":"1","name":"S","isCurrent":true,"start":10,"finish":null,"archived":false})"},
    {"a sprint whose isCurrent is null", &from_text<Sprint>,
     R"({"id":"1","name":"S","isCurrent":null})",
     "error: invalid type: null, expected a boolean at line 1 column 37"},
    {"a sprint without name", &from_text<Sprint>, R"({"id":"1"})",
     "error: missing field `name` at line 1 column 10"},
    {"a custom field without a value", &from_text<std::vector<CustomField>>,
     R"([{"name":"Estimation"}])", R"([{"name":"Estimation","value":null}])"},
    {"a custom field of every kind of value", &from_text<std::vector<CustomField>>,
     R"([{"name":"a","value":"x"},{"name":"b","value":-1.25},{"name":"c","value":[{"name":"v"}]}])",
     R"([{"name":"a","value":"x"},{"name":"b","value":-1.25},{"name":"c","value":[{"name":"v"}]}])"},
    {"a custom field without a name", &from_text<std::vector<CustomField>>, R"([{"value":1}])",
     "error: missing field `name` at line 1 column 12"},
    {"a custom field as an empty array", &from_text<std::vector<CustomField>>, "[[]]",
     "error: invalid length 0, expected struct CustomField with 2 elements at line 1 column 3"},
    {"custom fields only, from an empty object", &from_text<CustomFieldsOnly>, "{}",
     R"({"customFields":[]})"},
    {"custom fields only, from an empty array", &from_text<CustomFieldsOnly>, "[]",
     R"({"customFields":[]})"},
};

// The table covers one issue per body; the list below adds the case of a single list whose entries
// take different forms.
TEST(IssueRecords, ReadFromText) {
  expect_cases(ISSUE_CASES);
  // An object and an array form of the same issue, side by side in one list, must each give the
  // same record, so the list reader accepts either form per entry.
  EXPECT_EQ(from_text<std::vector<Issue>>(R"([{"idReadable":"P-1"},["P-1"]])"),
            "[" + std::string(ONLY_ID_READABLE) + "," + std::string(ONLY_ID_READABLE) + "]");
}

// Array forms fill fields by position: `["4-1",17]` gives a comment whose id is "4-1" and whose
// created is 17, with the rest left at their defaults. An empty array is refused by the comment,
// attachment and activity readers with the count they expect, but an author reads it as all
// defaults. For the six-element link type, the reader takes five elements, matching the five
// members a full link type writes, and reports the sixth, the `1`, as trailing characters at its
// own column 26. 9223372036854775807 is the largest signed 64-bit value and reads whole as a size.
// Inside an activity field, the custom field keeps only its name, so its "id" is not written back.
constexpr ReadCase ISSUE_PART_CASES[] = {
    {"a comment with only its id", &from_text<IssueComment>, R"({"id":"4-1"})",
     R"({"id":"4-1","created":null,"updated":null,"text":"","author":{"login":"","fullName":""}})"},
    {"a comment without id", &from_text<IssueComment>, R"({"text":"t"})",
     "error: missing field `id` at line 1 column 12"},
    {"a comment whose text is null", &from_text<IssueComment>, R"({"id":"4-1","text":null})",
     R"({"id":"4-1","created":null,"updated":null,"text":"","author":{"login":"","fullName":""}})"},
    {"a comment as an array of its id and a time stamp", &from_text<IssueComment>, R"(["4-1",17])",
     R"({"id":"4-1","created":17,"updated":null,"text":"","author":{"login":"","fullName":""}})"},
    {"a comment as an empty array", &from_text<IssueComment>, "[]",
     "error: invalid length 0, expected struct IssueComment with 5 elements at line 1 column 2"},
    {"a work item whose text is null", &from_text<std::vector<WorkItem>>,
     R"([{"date":1},{"text":null}])",
     "error: invalid type: null, expected a string at line 1 column 24"},
    {"a work item without members", &from_text<std::vector<WorkItem>>, "[{}]",
     R"([{"date":0,"duration":{"minutes":0,"presentation":""},"author":{"login":"",)"
     R"("fullName":""},"text":""}])"},
    {"a work item whose duration is null", &from_text<std::vector<WorkItem>>,
     R"([{"duration":null}])",
     "error: invalid type: null, expected struct WorkDuration at line 1 column 17"},
    {"a duration whose presentation is null", &from_text<WorkDuration>, R"({"presentation":null})",
     "error: invalid type: null, expected a string at line 1 column 20"},
    {"a full work item whose id is null", &from_text<std::vector<WorkItemFull>>, R"([{"id":null}])",
     "error: invalid type: null, expected a string at line 1 column 11"},
    {"a full work item without members", &from_text<std::vector<WorkItemFull>>, "[{}]",
     R"([{"id":"","date":0,"duration":{"minutes":0,"presentation":""},"author":{"login":"",)"
     R"("fullName":""},"text":""}])"},
    {"an attachment whose name is null", &from_text<Attachment>, R"({"id":"1","name":null})",
     "error: invalid type: null, expected a string at line 1 column 21"},
    {"an attachment whose size is 1.5", &from_text<Attachment>, R"({"id":"1","size":1.5})",
     "error: invalid type: floating point `1.5`, expected i64 at line 1 column 20"},
    {"an attachment of the largest size", &from_text<Attachment>,
     R"({"id":"1","size":9223372036854775807})",
     R"({"id":"1","name":"","url":"","size":9223372036854775807,"mimeType":"","created":0,)"
     R"("author":{"login":"","fullName":""}})"},
    {"an attachment as an empty array", &from_text<Attachment>, "[]",
     "error: invalid length 0, expected struct Attachment with 7 elements at line 1 column 2"},
    {"a link type with null name and directed", &from_text<std::vector<IssueLinkType>>,
     R"([{"name":null,"directed":null,"localizedName":"x"}])",
     R"([{"name":"","localizedName":"x","directed":false}])"},
    {"a link type with every text", &from_text<std::vector<IssueLinkType>>,
     R"([{"name":"Depend","localizedName":"Abh\u00e4ngig","sourceToTarget":"is required for",)"
     R"("targetToSource":"depends on","directed":true,"$type":"IssueLinkType"}])",
     R"([{"name":"Depend","localizedName":"Abhängig","sourceToTarget":"is required for",)"
     R"("targetToSource":"depends on","directed":true}])"},
    {"a link type array of six elements", &from_text<IssueLinkType>,
     R"(["n",null,null,null,true,1])", "error: trailing characters at line 1 column 26"},
    {"an activity with only its id", &from_text<Activity>, R"({"id":"a1"})",
     R"({"id":"a1","timestamp":0,"author":{"login":"","fullName":""},"category":{"id":""},)"
     R"("field":null,"added":null,"removed":null})"},
    {"an activity whose category is null", &from_text<Activity>, R"({"id":"a1","category":null})",
     "error: invalid type: null, expected struct ActivityCategory at line 1 column 26"},
    {"an activity whose field holds only a name", &from_text<Activity>,
     R"({"id":"a1","field":{"name":"State"}})",
     R"({"id":"a1","timestamp":0,"author":{"login":"","fullName":""},"category":{"id":""},)"
     R"("field":{"name":"State","customField":null},"added":null,"removed":null})"},
    {"an activity field with its custom field", &from_text<Activity>,
     R"({"id":"a1","field":{"name":"Priority","customField":{"name":"Priority","id":"7"}}})",
     R"({"id":"a1","timestamp":0,"author":{"login":"","fullName":""},"category":{"id":""},)"
     R"("field":{"name":"Priority","customField":{"name":"Priority"}},"added":null,)"
     R"("removed":null})"},
    {"an activity without id", &from_text<Activity>, R"({"timestamp":1})",
     "error: missing field `id` at line 1 column 15"},
    {"an activity as an empty array", &from_text<Activity>, "[]",
     "error: invalid length 0, expected struct Activity with 7 elements at line 1 column 2"},
    {"an author key in other letter case is ignored", &from_text<Author>,
     R"({"Login":"x","fullName":"F"})", R"({"login":"","fullName":"F"})"},
    {"an author as an empty array", &from_text<Author>, "[]", R"({"login":"","fullName":""})"},
};

// The parts of an issue (comments, work items, durations, attachments, link types, activities,
// authors) are each read on their own or as a list, using the same rules as whole issues.
TEST(IssuePartRecords, ReadFromText) { expect_cases(ISSUE_PART_CASES); }

// When several required fields are missing, only the first is reported: a project lacking both id
// and shortName names id. `["1"]` is 5 bytes, so the short project array is reported at its
// closing bracket, column 5. Null is handled field by field: a user's email or a project's name
// reads as empty, but a board's name or a project's archived is refused. A project's leader is
// read as a full user, so its missing members are written with the user's defaults.
constexpr ReadCase PROJECT_AND_USER_CASES[] = {
    {"a user without members", &from_text<User>, "{}",
     R"({"id":"","login":"","fullName":"","email":"","banned":false})"},
    {"a user whose email is null", &from_text<User>, R"({"login":"j","email":null})",
     R"({"id":"","login":"j","fullName":"","email":"","banned":false})"},
    {"a project with id and shortName only", &from_text<Project>, R"({"id":"0-1","shortName":"P"})",
     R"({"id":"0-1","shortName":"P","name":"","description":"","archived":false,"leader":null})"},
    {"a project with a leader", &from_text<Project>,
     R"({"id":"0-1","shortName":"P","leader":{"login":"j","banned":true}})",
     R"({"id":"0-1","shortName":"P","name":"","description":"","archived":false,)"
     R"("leader":{"id":"","login":"j","fullName":"","email":"","banned":true}})"},
    {"a project without shortName", &from_text<Project>, R"({"id":"0-1"})",
     "error: missing field `shortName` at line 1 column 12"},
    {"a project without id and shortName", &from_text<Project>, R"({"name":"n"})",
     "error: missing field `id` at line 1 column 12"},
    {"a project whose name is null", &from_text<Project>,
     R"({"id":"1","shortName":"P","name":null})",
     R"({"id":"1","shortName":"P","name":"","description":"","archived":false,"leader":null})"},
    {"a project whose archived is null", &from_text<Project>,
     R"({"id":"1","shortName":"P","archived":null})",
     "error: invalid type: null, expected a boolean at line 1 column 41"},
    {"a project array holding only its id", &from_text<Project>, R"(["1"])",
     "error: invalid length 1, expected struct Project with 6 elements at line 1 column 5"},
    {"a board without name", &from_text<std::vector<AgileBoard>>, R"([{"id":"1"}])",
     "error: missing field `name` at line 1 column 11"},
    {"a board whose name is null", &from_text<AgileBoard>, R"({"id":"1","name":null})",
     "error: invalid type: null, expected a string at line 1 column 21"},
    {"a board array holding only its id", &from_text<AgileBoard>, R"(["1"])",
     "error: invalid length 1, expected struct AgileBoard with 2 elements at line 1 column 5"},
    {"an article without members", &from_text<Article>, "{}", EMPTY_ARTICLE},
    {"an article whose tags and content are null", &from_text<Article>,
     R"({"tags":null,"content":null})", EMPTY_ARTICLE},
    {"an article whose tags are an object", &from_text<Article>, R"({"tags":{}})",
     "error: invalid type: map, expected a sequence at line 1 column 8"},
    {"an article tag that is no record", &from_text<Article>, R"({"tags":[1]})",
     "error: invalid type: integer `1`, expected struct ArticleTag at line 1 column 10"},
    {"an article whose hasChildren is null", &from_text<Article>, R"({"hasChildren":null})",
     "error: invalid type: null, expected a boolean at line 1 column 19"},
    {"an article whose updated is a fraction", &from_text<Article>, R"({"updated":0.5})",
     "error: invalid type: floating point `0.5`, expected i64 at line 1 column 14"},
    {"an article whose visibility is null", &from_text<Article>, R"({"visibility":null})",
     EMPTY_ARTICLE},
    {"an article with every part", &from_text<Article>,
     R"({"id":"1-2","idReadable":"KB-A-2","summary":"s","content":"c","updated":20,"created":10,)"
     R"("hasChildren":true,"parentArticle":{"idReadable":"KB-A-1"},"project":{"shortName":"KB"},)"
     R"("tags":[{"id":"t","name":"n"}],"visibility":"open","reporter":{"login":"j"}})",
     R"({"id":"1-2","idReadable":"KB-A-2","summary":"s","content":"c","updated":20,"created":10,)"
     R"("hasChildren":true,"parentArticle":{"id":"","idReadable":"KB-A-1","summary":""},)"
     R"("project":{"id":"","shortName":"KB","name":""},"tags":[{"id":"t","name":"n"}],)"
     R"("visibility":"open","reporter":{"login":"j","fullName":""}})"},
};

// Users, projects, boards and articles share one table because each case names its own reader.
TEST(ProjectAndUserRecords, ReadFromText) { expect_cases(PROJECT_AND_USER_CASES); }

// The optional parts of a record, read through the record: null gives absent or empty.
constexpr ReadCase PART_CASES[] = {
    {"an activity whose field is null", &from_text<Activity>, R"({"id":"a1","field":null})",
     R"({"id":"a1","timestamp":0,"author":{"login":"","fullName":""},"category":{"id":""},)"
     R"("field":null,"added":null,"removed":null})"},
    {"an activity field whose custom field is null", &from_text<Activity>,
     R"({"id":"a1","field":{"name":"State","customField":null}})",
     R"({"id":"a1","timestamp":0,"author":{"login":"","fullName":""},"category":{"id":""},)"
     R"("field":{"name":"State","customField":null},"added":null,"removed":null})"},
    {"an article whose parent is null", &from_text<Article>, R"({"parentArticle":null})",
     EMPTY_ARTICLE},
    {"an article project as an array", &from_text<Article>, R"({"project":["1","P","Project"]})",
     R"({"id":"","idReadable":"","summary":"","content":"","updated":0,"created":0,)"
     R"("hasChildren":false,"parentArticle":null,"project":{"id":"1","shortName":"P","name":"Project"},)"
     R"("tags":[],"visibility":null,"reporter":null})"},
    {"article tags null", &from_text<Article>, R"({"tags":null})", EMPTY_ARTICLE},
    {"article tags a number", &from_text<Article>, R"({"tags":5})",
     "error: invalid type: integer `5`, expected a sequence at line 1 column 9"},
    {"an activity category null on its own", &from_text<ActivityCategory>, "null",
     "error: invalid type: null, expected struct ActivityCategory at line 1 column 4"},
};

// The last case reads an activity category on its own from "null" and fails at column 4, the last
// byte of null. Inside an activity, null category is refused too, so only the parts listed here
// accept null.
TEST(PartReaders, NullGivesAbsentOrEmpty) { expect_cases(PART_CASES); }

// A record reader reads one value and leaves the cursor after it, so that a caller can go on.
TEST(PartReaders, LeaveTheCursorAfterTheirValue) {
  // The array is walked by hand instead of by a list reader, so each element can be read as a
  // different record type.
  plv::json::Reader reader(R"([{"login":"a"},{"minutes":3,"presentation":"3m"}])");
  // The calls keep a fixed order: begin_array first, then next_element before each element, and
  // end_array only once next_element has returned false.
  ASSERT_TRUE(reader.begin_array().has_value());
  ASSERT_EQ(reader.next_element(), true);
  // read_record reads the value at the cursor and stops there. If it left the cursor anywhere but
  // just after the object's closing brace, the next_element call below would not find the comma
  // and the second object.
  auto author = read_record<Author>(reader);
  ASSERT_TRUE(author.has_value());
  EXPECT_EQ(author->login, "a");
  ASSERT_EQ(reader.next_element(), true);
  // The second element is a record of another type, read with the same reader from where the
  // author's read left off.
  auto duration = read_record<WorkDuration>(reader);
  ASSERT_TRUE(duration.has_value());
  // Both members are checked, so a duration read from the middle of an array must keep every field
  // it was given.
  EXPECT_EQ(*duration, (WorkDuration{.minutes = 3, .presentation = "3m"}));
  // false means the closing bracket is next; end_array consumes it, and finish succeeds only when
  // nothing but the end of the text remains.
  ASSERT_EQ(reader.next_element(), false);
  EXPECT_TRUE(reader.end_array().has_value());
  EXPECT_TRUE(reader.finish().has_value());
}

// A key names a field only when it is the whole key, byte for byte; any other key is skipped.
constexpr ReadCase KEY_CASES[] = {
    {"issue keys that are not quite field names", &from_text<Issue>,
     R"({"idReadable":"a","":1,"idreadable":"b","idReadable ":"c","sprint":[1],"sprintss":2,)"
     R"("$type":"Issue"})",
     R"({"idReadable":"a","summary":"","description":"","customFields":[]})"},
    {"sprint keys in other letter case", &from_text<Sprint>,
     R"({"id":"1","name":"n","Id":"x","isCurrent ":true,"Archived":true})",
     R"({"id":"1","name":"n","isCurrent":false,"start":null,"finish":null,"archived":false})"},
    {"link type keys in other letter case", &from_text<IssueLinkType>,
     R"({"name":"n","Directed":true,"directed ":true})", R"({"name":"n","directed":false})"},
};

// Neither letter case nor a trailing space is ignored, and an empty key or a prefix or extension
// of a field name names no field. Each such key is skipped without an error, so the known fields
// keep the values from their exact keys or their defaults.
TEST(FieldKeys, MatchWholeKeysOnly) { expect_cases(KEY_CASES); }

}  // namespace
}  // namespace tessaly::model
