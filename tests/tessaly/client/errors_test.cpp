#include <gtest/gtest.h>

#include <string>

#include "platform/http/request.h"
#include "platform/json/error.h"
#include "tessaly/src/client/client_error.h"
#include "tessaly/src/client/request_error.h"

namespace tessaly::client {
namespace {

constexpr const char* URL = "https://yt.example.com/api/issues?query=a%20b";

plv::http::Failure failure(const char* description) {
  return plv::http::Failure{
      .stage = plv::http::Failure::Stage::NoResponse, .status = 0, .description = description};
}

TEST(RequestError, DisplayTexts) {
  struct DisplayCase {
    RequestError error;
    std::string text;
  };
  const DisplayCase cases[] = {
      {RequestError::Status{.status = 401, .url = URL, .body = "{\"error\":\"x\"}\n"},
       std::string("HTTP 401 from ") + URL + ": {\"error\":\"x\"}\n"},
      {RequestError::Status{.status = 500, .url = URL, .body = ""},
       std::string("HTTP 500 from ") + URL + ": "},
      {RequestError::Decode{.url = URL,
                            .source = {.message = "expected value",
                                       .position = plv::json::Position{.line = 2, .column = 5}}},
       std::string("decode response from ") + URL + ": expected value at line 2 column 5"},
      {RequestError::SendFailed{.url = URL, .source = failure("builder error")},
       std::string("transport error to ") + URL + ": builder error"},
      {RequestError::EndlessPaging{
           .url = URL, .reason = RequestError::EndlessPaging::Reason::RepeatedPage, .pages = 2},
       std::string("paging stopped at ") + URL + ": the tracker answered the same page again"},
      {RequestError::EndlessPaging{
           .url = URL, .reason = RequestError::EndlessPaging::Reason::TooManyPages, .pages = 10000},
       std::string("paging stopped at ") + URL + ": the list did not end within 10000 pages"},
      {RequestError(
           RequestError::SendFailed{.url = URL, .source = failure("error decoding response body")})
           .accepted_with(201),
       std::string("transport error to ") + URL +
           ": error decoding response body; the tracker answered 201, so the change was "
           "probably made: check before repeating it"},
      {RequestError(RequestError::SendFailed{
                        .url = URL, .source = failure("error sending request for url (u)")})
           .sent_unanswered(),
       std::string("transport error to ") + URL +
           ": error sending request for url (u); the whole request was sent and no answer came, "
           "so the change may have been made: check before repeating it"},
      {RequestError::NotFromApi{
           .status = 200, .url = URL, .reason = RequestError::NotFromApi::Reason::HtmlPage},
       std::string("the answer from ") + URL +
           " did not come from the tracker's API (HTTP 200, Content-Type text/html), so the "
           "change was probably not made"},
      {RequestError::NotFromApi{
           .status = 201, .url = URL, .reason = RequestError::NotFromApi::Reason::NotJson},
       std::string("the answer from ") + URL +
           " did not come from the tracker's API (HTTP 201, a body that is not JSON), so the "
           "change was probably not made"},
  };
  for (const DisplayCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.error.to_string(), c.text);
    EXPECT_EQ(c.error.url(), URL);
    // The one conversion keeps the text as it is.
    EXPECT_EQ(ClientError(c.error).to_string(), c.text);
  }
}

TEST(ClientError, DisplayTexts) {
  EXPECT_EQ(ClientError::board_not_found("Team 'A' board").to_string(),
            "board 'Team 'A' board' not found");
  EXPECT_EQ(ClientError::message("project 'PROJ' not found").to_string(),
            "project 'PROJ' not found");
  EXPECT_EQ(ClientError::message("").to_string(), "");
}

}  // namespace
}  // namespace tessaly::client
