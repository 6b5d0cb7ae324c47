/*
 * Tests the issue metadata reads against a scripted fake tracker. Each test scripts the exact GET
 * target it expects and runs the fetch through the fixture's client. It then checks the decoded
 * result and drains the recorded requests to confirm that exactly one GET reached that target. The
 * id "A 1/2" shows up in every path as A%201%2F2, so its space and slash are percent-encoded
 * rather than sent raw. Failures are checked by their whole text, which names the full URL and,
 * for decode errors, the reader's line and column.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tessaly/src/api/issue_metadata.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/tessaly/client/tracker_test.h"

namespace tessaly::api {
namespace {

using fixtures::reply;

// Each test also compares the recorded target with these strings, so any change to a field list,
// to paging or to id encoding shows up here.
constexpr std::string_view CUSTOM_FIELDS =
    "/api/issues/A%201%2F2?fields=customFields(name,value($type,name,presentation,fullName,login,"
    "minutes,text))";
constexpr std::string_view ATTACHMENTS =
    "/api/issues/A%201%2F2/attachments?fields=id,name,url,size,mimeType,created,"
    "author(login,fullName)&$top=100&$skip=0";
constexpr std::string_view LINK_TYPES =
    "/api/issueLinkTypes?fields=name,localizedName,sourceToTarget,targetToSource,directed"
    "&$top=100&$skip=0";

class IssueMetadata : public client::TrackerTest {
 protected:
  // Drains every recorded request. Any count other than one records a failure and returns an empty
  // string, which then also fails the caller's comparison with the expected target.
  std::string only_target() {
    const auto requests = tracker_.take_requests();
    if (requests.size() != 1) {
      ADD_FAILURE() << requests.size() << " requests";
      return "";
    }
    EXPECT_EQ(requests[0].method, "GET");
    return requests[0].target;
  }
};

TEST_F(IssueMetadata, CustomFieldsKeepTheirValuesAsSent) {
  tracker_.script("GET", std::string(CUSTOM_FIELDS),
                  {reply(200, R"({"$type": "Issue", "customFields": [)"
                              R"({"name": "Priority", "value": {"name": "High", "$type": "E"}},)"
                              R"( {"name": "Due"}]})")});
  // Custom field values are kept as the JSON they arrived as: Priority's object keeps both of its
  // members, and Due, which has no value, gets null.
  const auto fields = run(fetch_issue_custom_fields(*client_, "A 1/2"));
  ASSERT_TRUE(fields) << fields.error().to_string();
  ASSERT_EQ(fields->custom_fields.size(), 2u);
  EXPECT_EQ(fields->custom_fields[0].name, "Priority");
  ASSERT_TRUE(fields->custom_fields[0].value.is_object());
  EXPECT_EQ(fields->custom_fields[0].value.as_object().size(), 2u);
  EXPECT_TRUE(fields->custom_fields[1].value.is_null());
  EXPECT_EQ(only_target(), CUSTOM_FIELDS);

  // A body with no customFields member decodes to an empty list. Compare this with the explicit
  // null near the end of the file, which is an error.
  tracker_.script("GET", std::string(CUSTOM_FIELDS), {reply(200, "{}")});
  const auto none = run(fetch_issue_custom_fields(*client_, "A 1/2"));
  ASSERT_TRUE(none) << none.error().to_string();
  EXPECT_TRUE(none->custom_fields.empty());
}

TEST_F(IssueMetadata, AttachmentsAndLinkTypesAreOneGetEach) {
  tracker_.script("GET", std::string(ATTACHMENTS),
                  {reply(200, R"([{"id": "8-1", "name": "a.png", "size": 9223372036854775807}])")});
  const auto attachments = run(fetch_issue_attachments(*client_, "A 1/2"));
  ASSERT_TRUE(attachments) << attachments.error().to_string();
  EXPECT_EQ(*attachments, (std::vector<model::Attachment>{
                              {.id = "8-1", .name = "a.png", .size = 9223372036854775807}}));
  EXPECT_EQ(only_target(), ATTACHMENTS);

  tracker_.script("GET", std::string(LINK_TYPES),
                  {reply(200, R"([{"name": "Depend", "sourceToTarget": "is required for",)"
                              R"( "directed": true}])")});
  const auto types = run(fetch_link_types(*client_));
  ASSERT_TRUE(types) << types.error().to_string();
  EXPECT_EQ(*types,
            (std::vector<model::IssueLinkType>{
                {.name = "Depend", .source_to_target = "is required for", .directed = true}}));
  EXPECT_EQ(only_target(), LINK_TYPES);
}

TEST_F(IssueMetadata, FailuresArePassedOnWithTheirText) {
  // A null name fails the whole list. Column 27 is the last character of the null.
  tracker_.script("GET", std::string(ATTACHMENTS),
                  {reply(200, R"([{"id": "8-1", "name": null}])")});
  const auto attachments = run(fetch_issue_attachments(*client_, "A 1/2"));
  ASSERT_FALSE(attachments);
  EXPECT_EQ(attachments.error().to_string(),
            "decode response from " + tracker_.url(ATTACHMENTS) +
                ": invalid type: null, expected a string at line 1 column 27");

  // For a non-2xx status the body is passed on as text after the status and URL.
  tracker_.script("GET", std::string(LINK_TYPES), {reply(401, "who are you")});
  const auto types = run(fetch_link_types(*client_));
  ASSERT_FALSE(types);
  EXPECT_EQ(types.error().to_string(),
            "HTTP 401 from " + tracker_.url(LINK_TYPES) + ": who are you");

  // Column 21 is the end of the null, which sits where a list was expected.
  tracker_.script("GET", std::string(CUSTOM_FIELDS), {reply(200, R"({"customFields": null})")});
  const auto fields = run(fetch_issue_custom_fields(*client_, "A 1/2"));
  ASSERT_FALSE(fields);
  EXPECT_EQ(fields.error().to_string(),
            "decode response from " + tracker_.url(CUSTOM_FIELDS) +
                ": invalid type: null, expected a sequence at line 1 column 21");
}

}  // namespace
}  // namespace tessaly::api
