// The rules every record follows, each shown once on a small record.

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "tests/tessaly/model/outcome.h"

namespace tessaly::model {
namespace {

using testing::from_text;
using testing::ReadCase;

// The Sprint that every case reading id "1" and name "S" expects; the missing fields take false or
// null.
constexpr std::string_view SPRINT_1_S =
    R"({"id":"1","name":"S","isCurrent":false,"start":null,"finish":null,"archived":false})";
// An Author with both fields missing, each read as the empty text.
constexpr std::string_view EMPTY_AUTHOR = R"({"login":"","fullName":""})";

// Each case reads its body with its own reader and compares the outcome text: the record written
// back as JSON, or "error: " followed by the message and its position.
void expect_cases(std::span<const ReadCase> cases) {
  for (const ReadCase& c : cases) {
    // Both the description and the body label a failing case.
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(c.body);
    // Failures are EXPECT, so one bad case does not hide the rest.
    EXPECT_EQ(c.read(c.body), c.expected);
  }
}

// Records read from a JSON object. "{}" for AgileBoard fails on id, its first required field, at
// column 2, the closing brace. {"id":"1"} is ten bytes, so the missing name is reported at column
// 10, again at the brace. A repeated "login" fails at column 20, the closing quote of the second
// key. With a space after that key, the failure moves to the '}' at column 22.
constexpr ReadCase OBJECT_FORM[] = {
    {"members the record does not name are skipped, whatever they hold", &from_text<Sprint>,
     R"({"$type":"Sprint","id":"1","extra":{"a":[1,{"b":null}],"c":"}"},"name":"S"})", SPRINT_1_S},
    {"keys are compared after their escapes are decoded", &from_text<Sprint>,
     R"({"\u0069d":"1","na\u006De":"S"})", SPRINT_1_S},
    {"keys are compared case-sensitively", &from_text<Sprint>,
     R"({"ID":"x","id":"1","Name":"x","name":"S"})", SPRINT_1_S},
    {"members come in any order", &from_text<Sprint>, R"({"archived":true,"name":"S","id":"1"})",
     R"({"id":"1","name":"S","isCurrent":false,"start":null,"finish":null,"archived":true})"},
    {"the first missing required field in declaration order", &from_text<AgileBoard>, "{}",
     "error: missing field `id` at line 1 column 2"},
    {"a required field after a given one", &from_text<AgileBoard>, R"({"id":"1"})",
     "error: missing field `name` at line 1 column 10"},
    {"a missing field is placed after the closing brace", &from_text<AgileBoard>,
     "{\"id\":\"1\"  \n }", "error: missing field `name` at line 2 column 2"},
    {"a repeated field fails right after its key", &from_text<Author>,
     R"({"login":"a","login":"b"})", "error: duplicate field `login` at line 1 column 20"},
    {"a repeated field before white space and the closing brace", &from_text<Author>,
     R"({"login":"a","login" })", "error: duplicate field `login` at line 1 column 22"},
    {"a repeated key the record does not name is skipped twice", &from_text<Author>,
     R"({"x":1,"x":2})", EMPTY_AUTHOR},
};

TEST(RecordConventions, ObjectForm) { expect_cases(OBJECT_FORM); }

// Whether null is accepted depends on the field: text may read it as "", booleans as false, lists
// as empty, optionals as absent. Integers must be whole i64 values with no fraction or exponent.
// 9223372036854775807 reads, but one more is an "invalid value". 2^64, and anything below the
// smallest, parse as floats and give "invalid type". Scalars are reported at their last byte: in
// {"minutes":1.5} the "5" is byte 14. Arrays and objects are reported one byte before their
// opening bracket.
constexpr ReadCase KINDS_AND_NULLS[] = {
    {"text: null fails where the field says so", &from_text<AgileBoard>, R"({"id":null})",
     "error: invalid type: null, expected a string at line 1 column 10"},
    {"text: null is the empty text where the field says so", &from_text<Author>,
     R"({"login":null,"fullName":"F"})", R"({"login":"","fullName":"F"})"},
    {"text: escapes are decoded", &from_text<Author>, R"({"login":"a\"b\u00e9\ud83d\ude00"})",
     R"({"login":"a\"bé😀","fullName":""})"},
    {"text: a number is the wrong type, reported after it", &from_text<Author>, R"({"login":5})",
     "error: invalid type: integer `5`, expected a string at line 1 column 10"},
    {"text: an array is the wrong type, reported before it", &from_text<Author>, R"({"login":[1]})",
     "error: invalid type: sequence, expected a string at line 1 column 9"},
    {"integer: negative", &from_text<WorkDuration>, R"({"minutes":-5})",
     R"({"minutes":-5,"presentation":""})"},
    {"integer: the largest", &from_text<WorkDuration>, R"({"minutes":9223372036854775807})",
     R"({"minutes":9223372036854775807,"presentation":""})"},
    {"integer: the smallest", &from_text<WorkDuration>, R"({"minutes":-9223372036854775808})",
     R"({"minutes":-9223372036854775808,"presentation":""})"},
    {"integer: one above the largest", &from_text<WorkDuration>,
     R"({"minutes":9223372036854775808})",
     "error: invalid value: integer `9223372036854775808`, expected i64 at line 1 column 30"},
    {"integer: above the unsigned range it is a float", &from_text<WorkDuration>,
     R"({"minutes":18446744073709551616})",
     "error: invalid type: floating point `1.8446744073709552e19`, expected i64 at line 1 "
     "column 31"},
    {"integer: one below the smallest is a float", &from_text<WorkDuration>,
     R"({"minutes":-9223372036854775809})",
     "error: invalid type: floating point `-9.223372036854776e18`, expected i64 at line 1 "
     "column 31"},
    {"integer: a fraction", &from_text<WorkDuration>, R"({"minutes":1.5})",
     "error: invalid type: floating point `1.5`, expected i64 at line 1 column 14"},
    {"integer: a whole number with a fraction is no integer", &from_text<WorkDuration>,
     R"({"minutes":1.0})",
     "error: invalid type: floating point `1.0`, expected i64 at line 1 column 14"},
    {"integer: an exponent", &from_text<WorkDuration>, R"({"minutes":1e3})",
     "error: invalid type: floating point `1000.0`, expected i64 at line 1 column 14"},
    {"integer: null fails", &from_text<WorkDuration>, R"({"minutes":null})",
     "error: invalid type: null, expected i64 at line 1 column 15"},
    {"integer: a string is the wrong type", &from_text<WorkDuration>, R"({"minutes":"5"})",
     "error: invalid type: string \"5\", expected i64 at line 1 column 14"},
    {"boolean: null fails where the field says so", &from_text<User>, R"({"banned":null})",
     "error: invalid type: null, expected a boolean at line 1 column 14"},
    {"boolean: null is false where the field says so", &from_text<IssueLinkType>,
     R"({"directed":null})", R"({"name":"","directed":false})"},
    {"boolean: a string is the wrong type", &from_text<User>, R"({"banned":"yes"})",
     "error: invalid type: string \"yes\", expected a boolean at line 1 column 15"},
    {"optional integer: null is absent", &from_text<IssueComment>,
     R"({"id":"1","created":null,"updated":7})",
     R"({"id":"1","created":null,"updated":7,"text":"","author":{"login":"","fullName":""}})"},
    {"optional integer: a float fails", &from_text<IssueComment>, R"({"id":"1","created":2.5})",
     "error: invalid type: floating point `2.5`, expected i64 at line 1 column 23"},
    {"optional text: null is absent", &from_text<IssueLinkType>,
     R"({"localizedName":null,"sourceToTarget":"x"})",
     R"({"name":"","sourceToTarget":"x","directed":false})"},
    {"optional text: a number fails", &from_text<IssueLinkType>, R"({"localizedName":1})",
     "error: invalid type: integer `1`, expected a string at line 1 column 18"},
    {"list: null fails where the field says so", &from_text<Issue>, R"({"customFields":null})",
     "error: invalid type: null, expected a sequence at line 1 column 20"},
    {"list: null is empty where the field says so", &from_text<std::vector<ArticleTag>>,
     R"([{"id":"1","name":null}])", R"([{"id":"1","name":""}])"},
    {"list: an object is the wrong type", &from_text<CustomFieldsOnly>, R"({"customFields":{}})",
     "error: invalid type: map, expected a sequence at line 1 column 16"},
    {"list: an element of the wrong type names the element record", &from_text<CustomFieldsOnly>,
     R"({"customFields":[1]})",
     "error: invalid type: integer `1`, expected struct CustomField at line 1 column 18"},
    {"nested record: null fails with the record's own name", &from_text<IssueComment>,
     R"({"id":"1","author":null})",
     "error: invalid type: null, expected struct Author at line 1 column 23"},
    {"nested record: read in array form too", &from_text<IssueComment>,
     R"(["1",null,null,"t",["l","F"]])",
     R"({"id":"1","created":null,"updated":null,"text":"t","author":{"login":"l","fullName":"F"}})"},
    {"optional record: null is absent", &from_text<Project>,
     R"({"id":"1","shortName":"P","leader":null})",
     R"({"id":"1","shortName":"P","name":"","description":"","archived":false,"leader":null})"},
    {"optional record: a string fails with the record's name", &from_text<Project>,
     R"({"id":"1","shortName":"P","leader":"x"})",
     "error: invalid type: string \"x\", expected struct User at line 1 column 38"},
    {"any JSON value: kept as received, member order included",
     &from_text<std::vector<CustomField>>, R"([{"name":"a","value":{"z":1,"a":[true,null,2.5]}}])",
     R"([{"name":"a","value":{"z":1,"a":[true,null,2.5]}}])"},
    {"any JSON value: null and a missing key are both JSON null",
     &from_text<std::vector<CustomField>>, R"([{"name":"a","value":null},{"name":"b"}])",
     R"([{"name":"a","value":null},{"name":"b","value":null}])"},
};

// Every case in the table runs, each under its own trace.
TEST(RecordConventions, KindsAndNulls) { expect_cases(KINDS_AND_NULLS); }

// Records read from a JSON array, elements taking fields in declaration order. Missing trailing
// elements take their missing-key values unless the field is required. ["1"] fails for Sprint at
// its closing bracket, column 5, because name is required. User has no required field, so "[]"
// reads as all defaults. In ["1","S",true,1,2,false,7] the extra 7 sits at byte 25, which is where
// the error lands.
constexpr ReadCase ARRAY_FORM[] = {
    {"elements in declaration order", &from_text<Sprint>, R"(["1","S",true,1,2,false])",
     R"({"id":"1","name":"S","isCurrent":true,"start":1,"finish":2,"archived":false})"},
    {"missing elements take their missing-key values", &from_text<Sprint>, R"(["1","S"])",
     SPRINT_1_S},
    {"a required element missing", &from_text<Sprint>, R"(["1"])",
     "error: invalid length 1, expected struct Sprint with 6 elements at line 1 column 5"},
    {"empty, with a required first element", &from_text<Issue>, "[]",
     "error: invalid length 0, expected struct Issue with 6 elements at line 1 column 2"},
    {"the error is placed after white space and the closing bracket", &from_text<Issue>, "[ \n ]",
     "error: invalid length 0, expected struct Issue with 6 elements at line 2 column 2"},
    {"empty, with no required element", &from_text<User>, "[]",
     R"({"id":"","login":"","fullName":"","email":"","banned":false})"},
    {"one element more than fields", &from_text<Sprint>, R"(["1","S",true,1,2,false,7])",
     "error: trailing characters at line 1 column 25"},
    {"a comma after the last field", &from_text<Author>, R"(["a","b",])",
     "error: trailing comma at line 1 column 10"},
    {"a comma before the end of a short array", &from_text<Sprint>, R"(["1","S",])",
     "error: trailing comma at line 1 column 10"},
    {"a null follows the field's rule", &from_text<Sprint>, R"(["1",null])",
     "error: invalid type: null, expected a string at line 1 column 9"},
    {"an element of the wrong type", &from_text<Sprint>, R"(["1","S","yes"])",
     "error: invalid type: string \"yes\", expected a boolean at line 1 column 14"},
};

// Every case in the table runs, each under its own trace.
TEST(RecordConventions, ArrayForm) { expect_cases(ARRAY_FORM); }

constexpr ReadCase WHOLE_VALUES[] = {
    {"a record given null", &from_text<Issue>, "null",
     "error: invalid type: null, expected struct Issue at line 1 column 4"},
    {"a record given a number", &from_text<Sprint>, "5",
     "error: invalid type: integer `5`, expected struct Sprint at line 1 column 1"},
    {"a record given a string", &from_text<Sprint>, R"("x")",
     "error: invalid type: string \"x\", expected struct Sprint at line 1 column 3"},
    {"a record given a boolean", &from_text<User>, "true",
     "error: invalid type: boolean `true`, expected struct User at line 1 column 4"},
    {"a list given an object", &from_text<std::vector<User>>, "{}",
     "error: invalid type: map, expected a sequence at line 1 column 0"},
    {"a list given null", &from_text<std::vector<User>>, "null",
     "error: invalid type: null, expected a sequence at line 1 column 4"},
    {"a list element that is no record", &from_text<std::vector<User>>, "[1]",
     "error: invalid type: integer `1`, expected struct User at line 1 column 2"},
    {"an empty list", &from_text<std::vector<User>>, "[]\n  \n", "[]"},
    {"an empty list followed by a letter", &from_text<std::vector<User>>, "[] x",
     "error: trailing characters at line 1 column 4"},
    {"a record followed by a letter", &from_text<Author>, R"({"login":"a"} x)",
     "error: trailing characters at line 1 column 15"},
    {"an empty body", &from_text<Author>, "",
     "error: EOF while parsing a value at line 1 column 0"},
    {"a body cut inside a record", &from_text<Author>, R"({"login":"a")",
     "error: EOF while parsing an object at line 1 column 12"},
    {"a syntax error inside a field passes up", &from_text<Sprint>, R"({"id":tru})",
     "error: expected ident at line 1 column 10"},
    {"a syntax error inside a skipped member passes up", &from_text<Sprint>, R"({"x":[1,]})",
     "error: trailing comma at line 1 column 9"},
    {"an inner record's error keeps its own position", &from_text<Project>,
     "{\"id\":\"1\",\"shortName\":\"P\",\n\"leader\":{\"banned\":null}}",
     "error: invalid type: null, expected a boolean at line 2 column 23"},
    {"positions count lines and the bytes of the last one", &from_text<Sprint>,
     "{\n  \"id\": \"1\",\n  \"name\": null\n}",
     "error: invalid type: null, expected a string at line 3 column 14"},
};

// Every case in the table runs, each under its own trace.
TEST(RecordConventions, WholeValuesAndPositions) { expect_cases(WHOLE_VALUES); }

}  // namespace
}  // namespace tessaly::model
