#include "bench/records/generated_answers.h"

namespace tessaly::bench {

namespace {

// Writes the customFields member with seven fields and no trailing comma; the caller closes the
// issue object. For i = 20 the enum id is 67-0, the estimate is 30 * (20 % 17) = 90 minutes and
// the story points are 20 % 13 = 7 followed by .5, that is 7.5.
void append_custom_fields(std::string& out, std::size_t i) {
  const std::string n = std::to_string(i);
  out += R"("customFields":[)";
  out += R"({"$type":"SingleEnumIssueCustomField","id":"92-1","name":"Priority","value":)";
  out += R"({"$type":"EnumBundleElement","id":"67-)" + std::to_string(i % 4) +
         R"(","name":"Major","color":{"$type":"FieldStyle","id":"20"}}},)";
  out += R"({"$type":"StateIssueCustomField","id":"92-2","name":"State","value":)";
  out += R"({"$type":"StateBundleElement","name":"In Progress","isResolved":false}},)";
  out += R"({"$type":"SingleUserIssueCustomField","id":"92-3","name":"Assignee","value":)";
  out += R"({"$type":"User","login":"user)" + n + R"(","fullName":"User )" + n +
         R"(","ringId":"6f0f7c2e-)" + n + R"("}},)";
  out += R"({"$type":"PeriodIssueCustomField","id":"92-4","name":"Estimation","value":)";
  out += R"({"$type":"PeriodValue","minutes":)" + std::to_string(30 * (i % 17)) +
         R"(,"presentation":"2h 30m"}},)";
  out += R"({"$type":"MultiVersionIssueCustomField","id":"92-5","name":"Fix versions","value":)";
  out += R"([{"$type":"VersionBundleElement","name":"2024.1"},{"$type":"VersionBundleElement",)";
  out += R"("name":"2024.2"}]},)";
  out += R"({"$type":"SimpleIssueCustomField","id":"92-6","name":"Story points","value":)" +
         std::to_string(i % 13) + ".5},";
  out += R"({"$type":"SingleUserIssueCustomField","id":"92-7","name":"Reviewer","value":null}])";
}

}  // namespace

std::string issue_list_answer(std::size_t count) {
  std::string out = "[";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    if (i > 0) out += ',';
    out += R"({"$type":"Issue","id":"2-)" + n + R"(","idReadable":"DEMO-)" + n + R"(",)";
    out += R"("summary":"Login page shows \"500\" after upgrade )" + n + R"(",)";
    out += R"("description":"Steps to reproduce:\n1. open \/login\n2. enter the credentials )"
           R"(of a user in the \u00e9quipe group\n3. see the stack trace in the log\n\n)"
           R"(Expected: the dashboard. Actual: HTTP 500 and a blank page.",)";
    // Even indexes get null; odd ones get the digits 1700000 followed by the index, so i = 3 gives
    // 17000003.
    out += R"("resolved":)" + (i % 2 == 0 ? std::string("null") : "1700000" + n) + ",";
    out += R"("created":1699999000000,"updated":1700000500000,)";
    out += R"("reporter":{"$type":"User","login":"jane","fullName":"Jane Doe"},)";
    append_custom_fields(out, i);
    // Every third issue, starting with index 0, carries sprints; that text begins with a comma
    // because the custom fields end without one.
    if (i % 3 == 0) {
      out += R"(,"sprints":[{"$type":"Sprint","id":"108-4","name":"Sprint 4","isCurrent":false,)"
             R"("start":1699000000000,"finish":1700200000000,"archived":true},)"
             R"({"$type":"Sprint","id":"108-5","name":"Sprint 5","isCurrent":true,)"
             R"("start":1700200000000,"finish":null}])";
    }
    out += '}';
  }
  out += ']';
  return out;
}

std::string user_list_answer(std::size_t count) {
  std::string out = "[";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    if (i > 0) out += ',';
    // Indexes 0, 50, 100 and so on are banned, and the avatar path is written with escaped
    // slashes.
    out += R"({"$type":"User","id":"1-)" + n + R"(","login":"user.)" + n +
           R"(","fullName":"User Number )" + n + R"(","email":"user.)" + n +
           R"(@example.com","banned":)" + (i % 50 == 0 ? "true" : "false") +
           R"(,"guest":false,"online":false,"ringId":"6f0f7c2e-1d3a-4b8e-9c55-)" + n +
           R"(","avatarUrl":"\/hub\/api\/rest\/avatar\/6f0f7c2e?dpr=2&size=48"})";
  }
  out += ']';
  return out;
}

}  // namespace tessaly::bench
