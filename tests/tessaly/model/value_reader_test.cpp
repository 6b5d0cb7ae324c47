// Records read from a value the JSON reader already parsed: the same rules and messages as from
// text, without positions, with repeated keys already merged and too-long arrays refused.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "tests/tessaly/model/outcome.h"

namespace tessaly::model {
namespace {

using testing::from_text;
using testing::from_value;
using testing::ReadCase;

// The outcome both an empty object and an empty array give for a link: every field takes its
// default, an unnamed undirected type and no issues.
constexpr std::string_view EMPTY_LINK = R"({"linkType":{"name":"","directed":false},"issues":[]})";

// Each case is a description, a reader taking a body, the body, and the outcome as written record
// text or a message starting "error: ". The Issue cases show its six array places: idReadable,
// summary, description, resolved, customFields, sprints. Only idReadable is required. Seven
// elements are refused. The i64 cases put the edge exactly: 9223372036854775808 is one past the
// largest and is refused, while -9223372036854775808 is accepted. A null name or directed on a
// link type falls back to "" and false, but a null isResolved, a null list or a null nested record
// is an error.
constexpr ReadCase VALUE_CASES[] = {
    {"a repeated key takes its last value", &from_value<Issue>,
     R"({"idReadable":"a","summary":"s","idReadable":"b"})",
     R"({"idReadable":"b","summary":"s","description":"","customFields":[]})"},
    {"a missing required field has no position", &from_value<Issue>, R"({"summary":"s"})",
     "error: missing field `idReadable`"},
    {"an array too short for a required field", &from_value<Issue>, "[]",
     "error: invalid length 0, expected struct Issue with 6 elements"},
    {"an array longer than the record", &from_value<Issue>, R"(["a","","",null,[],[],7])",
     "error: invalid length 7, expected fewer elements in array"},
    {"an array as long as the record", &from_value<Issue>,
     R"(["a","s","d",5,[{"name":"n","value":1}],[["1","S"]]])",
     R"({"idReadable":"a","summary":"s","description":"d","resolved":5,"customFields":)"
     R"([{"name":"n","value":1}],"sprints":[{"id":"1","name":"S","isCurrent":false,)"
     R"("start":null,"finish":null,"archived":false}]})"},
    {"a record given a string", &from_value<Issue>, R"("x")",
     "error: invalid type: string \"x\", expected struct Issue"},
    {"an integer field given a fraction", &from_value<Issue>,
     R"({"idReadable":"a","resolved":1.5})",
     "error: invalid type: floating point `1.5`, expected i64"},
    {"an integer field given one above the largest", &from_value<Issue>,
     R"({"idReadable":"a","resolved":9223372036854775808})",
     "error: invalid value: integer `9223372036854775808`, expected i64"},
    {"an integer field given the smallest", &from_value<Issue>,
     R"({"idReadable":"a","resolved":-9223372036854775808})",
     R"({"idReadable":"a","summary":"","description":"","resolved":-9223372036854775808,)"
     R"("customFields":[]})"},
    {"a list field given null", &from_value<Issue>, R"({"idReadable":"a","customFields":null})",
     "error: invalid type: null, expected a sequence"},
    {"an issue list given an object", &from_value<std::vector<Issue>>, "{}",
     "error: invalid type: map, expected a sequence"},
    {"a link type with null name and directed", &from_value<IssueLinkType>,
     R"({"name":null,"localizedName":"x","directed":null,"sourceToTarget":null})",
     R"({"name":"","localizedName":"x","directed":false})"},
    {"a link type array of five elements", &from_value<IssueLinkType>,
     R"(["Relates",null,"relates to","relates to",false])",
     R"({"name":"Relates","sourceToTarget":"relates to","targetToSource":"relates to",)"
     R"("directed":false})"},
    {"a link type array of six elements", &from_value<IssueLinkType>,
     R"(["Relates",null,null,null,false,1])",
     "error: invalid length 6, expected fewer elements in array"},
    {"a link type given a number", &from_value<IssueLinkType>, "3",
     "error: invalid type: integer `3`, expected struct IssueLinkType"},
    {"a link type text given a number", &from_value<IssueLinkType>, R"({"sourceToTarget":1})",
     "error: invalid type: integer `1`, expected a string"},
    {"a link entry that is a string", &from_value<IssueLink>, R"("x")",
     "error: invalid type: string \"x\", expected struct IssueLink"},
    {"a link entry that is an empty object", &from_value<IssueLink>, "{}", EMPTY_LINK},
    {"a link entry that is an empty array", &from_value<IssueLink>, "[]", EMPTY_LINK},
    {"a link entry whose issues are null", &from_value<IssueLink>, R"({"issues":null})",
     "error: invalid type: null, expected a sequence"},
    {"a link entry whose link type is null", &from_value<IssueLink>, R"({"linkType":null})",
     "error: invalid type: null, expected struct IssueLinkType"},
    {"a link entry with an issue without idReadable", &from_value<IssueLink>,
     R"({"issues":[{"idReadable":"P-1"},{"summary":"s"}]})", "error: missing field `idReadable`"},
    {"a link entry in array form", &from_value<IssueLink>,
     R"([{"name":"Relates","directed":false},[["P-2"]]])",
     R"({"linkType":{"name":"Relates","directed":false},"issues":[{"idReadable":"P-2",)"
     R"("summary":"","description":"","customFields":[]}]})"},
    {"a link entry array of three elements", &from_value<IssueLink>, "[{},[],1]",
     "error: invalid length 3, expected fewer elements in array"},
    {"a state value with only its name", &from_value<BundleValue>, R"({"name":"Open"})",
     R"({"name":"Open","description":"","isResolved":false})"},
    {"a state value whose isResolved is null", &from_value<BundleValue>,
     R"({"name":"Open","isResolved":null})", "error: invalid type: null, expected a boolean"},
    {"a state value whose texts are null", &from_value<BundleValue>,
     R"({"name":null,"description":null,"isResolved":true,"ordinal":3})",
     R"({"name":"","description":"","isResolved":true})"},
    {"a state value in array form", &from_value<BundleValue>, R"(["Fixed","done",true])",
     R"({"name":"Fixed","description":"done","isResolved":true})"},
    {"a state value array of four elements", &from_value<BundleValue>, R"(["Fixed","done",true,1])",
     "error: invalid length 4, expected fewer elements in array"},
    {"a state value that is null", &from_value<BundleValue>, "null",
     "error: invalid type: null, expected struct BundleValue"},
    {"a state value whose name is a number", &from_value<BundleValue>, R"({"name":5})",
     "error: invalid type: integer `5`, expected a string"},
};

// Both traces are set so a failing case names itself and its body in the message.
TEST(ValueReaders, FollowTheRecordRules) {
  for (const ReadCase& c : VALUE_CASES) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(c.body);
    // Comparing whole outcome strings checks success text and error message alike.
    EXPECT_EQ(c.read(c.body), c.expected);
  }
}

// The text reader and the value reader come from one table: apart from the position, they
// agree on every body that has no repeated key and no array longer than its record.
struct ParityCase {
  // The text reader's outcome for the body; its errors carry " at line … column …".
  testing::Outcome text;
  // The value reader's outcome for the same body, which carries no position.
  testing::Outcome value;
  std::string_view body;
};

// These bodies avoid repeated keys and arrays longer than their record, where the two readers
// differ. They cover unknown nested keys, nulls in optional texts, short arrays, and wrong types
// inside nested records and lists.
constexpr ParityCase PARITY_CASES[] = {
    {&from_text<Issue>, &from_value<Issue>, R"({"idReadable":"a","x":[{"y":1}]})"},
    {&from_text<Issue>, &from_value<Issue>, R"({"summary":null})"},
    {&from_text<Issue>, &from_value<Issue>, R"(["a",null,null,null,[],[["1"]]])"},
    {&from_text<Issue>, &from_value<Issue>, R"({"idReadable":"a","sprints":[{"id":1}]})"},
    {&from_text<Sprint>, &from_value<Sprint>, R"(["1","S",null])"},
    {&from_text<Sprint>, &from_value<Sprint>, R"({"id":"1","name":"S","start":"x"})"},
    {&from_text<IssueLinkType>, &from_value<IssueLinkType>, R"([null,null,"a",null,null])"},
    {&from_text<Article>, &from_value<Article>, R"({"tags":null,"visibility":{"b":1,"a":2}})"},
    {&from_text<Activity>, &from_value<Activity>, R"({"id":"1","added":[{"b":1,"a":[]}]})"},
    {&from_text<std::vector<User>>, &from_value<std::vector<User>>, R"([{"banned":1}])"},
    {&from_text<Project>, &from_value<Project>, R"({"id":"1","shortName":"P","leader":[]})"},
};

// Removes everything from the last " at line " to the end, so a text-reader error reads like the
// value reader's message. Text without that phrase, such as a success outcome, is returned
// unchanged.
std::string without_position(std::string text) {
  // rfind takes the last occurrence, so an earlier " at line " quoted inside the message is kept.
  const auto at = text.rfind(" at line ");
  if (at != std::string::npos) text.erase(at);
  return text;
}

TEST(ValueReaders, AgreeWithTheTextReaders) {
  for (const ParityCase& c : PARITY_CASES) {
    SCOPED_TRACE(c.body);
    // With the position removed, the two outcomes must match character for character.
    EXPECT_EQ(without_position(c.text(c.body)), c.value(c.body));
  }
}

// read_list and read_record take an already parsed plv::json::Value, so a caller can parse one
// body once and read several records from its parts.
TEST(ValueReaders, NamedReadersTakeParsedValues) {
  // One object holding parts for several readers: issues, custom fields, and a "type" object that
  // is read both as a list and as a record.
  auto links = plv::json::parse(
      R"({"issues":[{"idReadable":"P-1","sprints":[{"id":"1","name":"S","archived":true}]}],)"
      R"("customFields":[{"name":"Type","value":{"name":"Bug"}}],"type":{"name":"Relates"}})");
  ASSERT_TRUE(links.has_value());
  // as_object is called only after the parse succeeded, and the literal is an object.
  const plv::json::Object& object = links->as_object();

  // find is dereferenced without a check because every key used here is in the literal.
  auto issues = read_list<Issue>(*object.find("issues"));
  ASSERT_TRUE(issues.has_value());
  ASSERT_EQ(issues->size(), 1u);
  EXPECT_EQ(issues->front().id_readable, "P-1");
  ASSERT_EQ(issues->front().sprints.size(), 1u);
  EXPECT_TRUE(issues->front().sprints.front().archived);

  auto fields = read_list<CustomField>(*object.find("customFields"));
  ASSERT_TRUE(fields.has_value());
  ASSERT_EQ(fields->size(), 1u);
  // A custom field's value stays a plain JSON value, so its inner name is reached through
  // as_object and as_string.
  EXPECT_EQ(fields->front().value.as_object().find("name")->as_string(), "Bug");

  // Asking for a list from an object fails; the message has no "error: " prefix and no position.
  auto sprints = read_list<Sprint>(*object.find("type"));
  ASSERT_FALSE(sprints.has_value());
  EXPECT_EQ(sprints.error().to_string(), "invalid type: map, expected a sequence");

  // The same object reads as a link type, since only name is given and the other fields default.
  auto type = read_record<IssueLinkType>(*object.find("type"));
  ASSERT_TRUE(type.has_value());
  EXPECT_EQ(type->name, "Relates");

  // The whole parsed object read as a link: "issues" fills the list, "customFields" and "type" are
  // not link fields and are skipped, and linkType takes its default.
  auto link = read_record<IssueLink>(*links);
  ASSERT_TRUE(link.has_value());
  EXPECT_EQ(link->issues, *issues);

  // A value reader's error has an empty position and only the bare message.
  auto state = read_record<BundleValue>(plv::json::Value("Open"));
  ASSERT_FALSE(state.has_value());
  EXPECT_FALSE(state.error().position.has_value());
  EXPECT_EQ(state.error().message, "invalid type: string \"Open\", expected struct BundleValue");

  // A one-element array fills idReadable alone; the other five places default because only
  // idReadable is required.
  auto issue = read_record<Issue>(plv::json::Value(plv::json::Array{plv::json::Value("K-9")}));
  ASSERT_TRUE(issue.has_value());
  EXPECT_EQ(issue->id_readable, "K-9");
}

}  // namespace
}  // namespace tessaly::model
