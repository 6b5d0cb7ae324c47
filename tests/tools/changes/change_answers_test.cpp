// Every writing tool reports a change done only on an answer of the tracker's API, and says that
// a change may have been made whenever it may have been: unanswered after going out whole, or
// answered but not to be rendered.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "src/tools/articles/tools.h"
#include "tessaly/src/api/articles.h"
#include "tests/tools/changes/change_calls.h"
#include "tests/tools/tool_test.h"

namespace plovane::tools {
namespace {

using fixtures::reply;

constexpr std::string_view LOGIN_PAGE = "<!DOCTYPE html><html><body>Sign in</body></html>";

class ChangeAnswers : public ToolTest {};

TEST_F(ChangeAnswers, ALoginPageAnsweringAChangeIsNoConfirmation) {
  const fixtures::Answer pages[] = {
      reply(200, std::string(LOGIN_PAGE)).with_header("Content-Type", "text/html;charset=UTF-8"),
      reply(200, std::string(LOGIN_PAGE)),
  };
  const char* reasons[] = {"Content-Type text/html", "a body that is not JSON"};
  for (std::size_t i = 0; i < std::size(pages); ++i) {
    for (const Change& change : changes()) {
      SCOPED_TRACE(std::string(change.tool) + " " + reasons[i]);
      tracker_.script(change.method, change.target, {pages[i]});
      const ToolText text = run(change.call(*client_));
      ASSERT_FALSE(text.has_value()) << *text;
      EXPECT_EQ(text.error(),
                (plv::mcp::ProtocolError{
                    -32603, "the answer from " + tracker_.url(change.target) +
                                " did not come from the tracker's API (HTTP 200, " + reasons[i] +
                                "), so the change was probably not made"}));
      EXPECT_EQ(requests(), std::vector<std::string>{change.method + " " + change.target});
    }
  }
}

TEST_F(ChangeAnswers, AChangeLeftUnansweredMayHaveBeenMade) {
  for (const Change& change : changes()) {
    SCOPED_TRACE(change.tool);
    tracker_.script(change.method, change.target, {fixtures::closed_before_head()});
    const ToolText text = run(change.call(*client_));
    ASSERT_FALSE(text.has_value()) << *text;
    const std::string url = tracker_.url(change.target);
    EXPECT_EQ(text.error(),
              (plv::mcp::ProtocolError{
                  -32603, "transport error to " + url + ": error sending request for url (" + url +
                              "); the whole request was sent and no answer came, so the change "
                              "may have been made: check before repeating it"}));
    EXPECT_EQ(requests(), std::vector<std::string>{change.method + " " + change.target});
  }
}

// The tracker made the change and answered with a record whose text passes the limit on texts
// (a quote is two bytes in the body and four in the text): the call fails, saying the change
// was probably made. Every writing tool's text goes through change_made_text; the end-to-end
// tests take a created issue.
TEST_F(ChangeAnswers, AChangeWhoseAnswerCannotBeWrittenWasProbablyMade) {
  constexpr std::size_t QUOTES = std::size_t{17} << 20;
  std::string article = R"({"id":"A-1","summary":")";
  article.reserve(article.size() + 2 * QUOTES + 2);
  for (std::size_t i = 0; i < QUOTES; ++i) article += "\\\"";
  article += R"("})";
  const std::string target =
      "/api/articles/A-1?fields=" + std::string(tessaly::api::ARTICLE_FIELDS);
  tracker_.script("POST", target, {reply(200, std::move(article))});
  const ToolText text = run(
      run_update_article(UpdateArticleArgs{.id = "A-1", .summary = "S", .content = {}}, *client_));
  ASSERT_FALSE(text.has_value());
  EXPECT_EQ(text.error(),
            (plv::mcp::ProtocolError{
                -32603,
                "result text exceeds the limit of 64 MiB; the tracker accepted the request, so the "
                "change was probably made: check before repeating it"}));
  EXPECT_EQ(requests(), std::vector<std::string>{"POST " + target});
}

// The clause goes only on a failure: a change's text that could be written is left as it is.
TEST_F(ChangeAnswers, OnlyATextThatCannotBeWrittenGetsTheClause) {
  const ToolText written = change_made_text(to_pretty_json(plv::json::Value(true)));
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written, "true");
  EXPECT_EQ(tool_text_too_large().message, "result text exceeds the limit of 64 MiB");
}

}  // namespace
}  // namespace plovane::tools
