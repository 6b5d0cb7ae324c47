/*
 * Posts a comment to an issue and, on success, answers with a small confirmation object rather
 * than the tracker's reply.
 */
#include "platform/json/value.h"
#include "src/tools/comments/tools.h"
#include "tessaly/src/api/comments.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_add_comment(AddCommentArgs args,
                                          const tessaly::client::TrackerClient& client) {
  auto posted = co_await tessaly::api::post_issue_comment(client, args.issue_id, args.text);
  if (!posted) co_return std::unexpected(tool_failure(posted.error()));
  plv::json::Object confirmation;
  confirmation.append("ok", true);
  // Moved only after the post has finished, because the awaited call was handed args.issue_id.
  confirmation.append("issue_id", std::move(args.issue_id));
  co_return change_made_text(to_pretty_json(plv::json::Value(std::move(confirmation))));
}

}  // namespace plovane::tools
