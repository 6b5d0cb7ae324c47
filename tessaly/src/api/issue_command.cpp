/*
 * Sends one tracker command for a list of issues as a single POST to /api/commands, after refusing
 * any empty id. The body pairs the command text, under "query", with the issues.
 */
#include "tessaly/src/api/issue_command.h"

#include <utility>

#include "platform/json/value.h"
#include "tessaly/src/api/path_ids.h"
#include "tessaly/src/client/requests.h"

namespace tessaly::api {

namespace {

constexpr std::string_view COMMANDS_PATH = "/api/commands";

// Each id becomes {"idReadable": id}, in the order given. Ids are neither trimmed nor checked for
// duplicates, so a repeated id is sent twice.
plv::json::Value command_body(std::string_view command, const std::vector<std::string>& issue_ids) {
  plv::json::Array issues;
  issues.reserve(issue_ids.size());
  for (const std::string& id : issue_ids) {
    plv::json::Object issue;
    issue.append("idReadable", id);
    issues.emplace_back(std::move(issue));
  }
  plv::json::Object body;
  body.append("query", command);
  body.append("issues", std::move(issues));
  return body;
}

}  // namespace

asio::awaitable<std::expected<void, client::ClientError>> run_command(
    const client::TrackerClient& client, std::string_view command,
    const std::vector<std::string>& issue_ids) {
  // An empty id names no issue; the tracker would be left to guess what the command is for.
  for (const std::string& id : issue_ids) {
    if (id.empty())
      co_return std::unexpected(client::ClientError::message(std::string(ISSUE_ID_REQUIRED)));
  }
  const plv::json::Value body = command_body(command, issue_ids);
  // Only a failure of the POST matters; the body of a successful answer is not looked at.
  auto answer = co_await client::post_json(client, COMMANDS_PATH, body);
  if (!answer) co_return std::unexpected(client::ClientError(std::move(answer).error()));
  co_return std::expected<void, client::ClientError>{};
}

}  // namespace tessaly::api
