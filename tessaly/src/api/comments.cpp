/*
 * Adds a comment to an issue with one POST of {"text": text} to the issue's comments path built by
 * detail::issue_path. Any answer that is not a failure counts as done.
 */
#include "tessaly/src/api/comments.h"

#include <string>
#include <utility>

#include "platform/json/value.h"
#include "tessaly/src/api/issue_reads.h"
#include "tessaly/src/client/requests.h"

namespace tessaly::api {

asio::awaitable<std::expected<void, client::ClientError>> post_issue_comment(
    const client::TrackerClient& client, std::string_view issue_id, std::string_view text) {
  // issue_path fails for an empty id, and that error is returned before the body is built.
  const auto path = detail::issue_path(issue_id, "/comments?fields=id,text");
  if (!path) co_return std::unexpected(path.error());
  plv::json::Object body;
  body.append("text", text);
  const plv::json::Value request_body(std::move(body));
  auto answer = co_await client::post_json(client, *path, request_body);
  if (!answer) co_return std::unexpected(client::ClientError(std::move(answer).error()));
  co_return std::expected<void, client::ClientError>{};
}

}  // namespace tessaly::api
