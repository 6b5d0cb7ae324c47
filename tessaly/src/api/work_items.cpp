/*
 * Reads, adds and deletes an issue's work items under "/api/issues/{id}/timeTracking/workItems".
 * Every path goes through issue_path, so an empty issue id is refused first. Posting then checks
 * minutes and description before it builds a JSON body holding only a duration presentation and
 * the text. Deleting also checks the work item id before the single DELETE.
 */
#include "tessaly/src/api/work_items.h"

#include <string>
#include <utility>

#include "platform/json/value.h"
#include "tessaly/src/api/issue_reads.h"
#include "tessaly/src/client/paging.h"
#include "tessaly/src/client/requests.h"

namespace tessaly::api {

namespace {

// "/api/issues/{}/timeTracking/workItems" with the encoded issue id, then `tail`.
detail::PathOrError work_items_path(std::string_view issue_id, std::string_view tail) {
  // The tail is joined here because issue_path appends only one tail; for example, tail "/" gives
  // "/api/issues/ABC-1/timeTracking/workItems/".
  std::string items_tail = "/timeTracking/workItems";
  items_tail += tail;
  return detail::issue_path(issue_id, items_tail);
}

// The tracker reads the length of new work from its presentation text alone ("90m"); the body
// carries no minutes number, date or author.
plv::json::Value work_item_body(std::uint32_t minutes, std::string_view description) {
  plv::json::Object duration;
  // For 90 minutes this gives {"presentation":"90m"}; std::to_string of an unsigned value never
  // adds a sign or separators.
  duration.append("presentation", std::to_string(minutes) + "m");
  plv::json::Object body;
  body.append("duration", std::move(duration));
  body.append("text", description);
  return body;
}

}  // namespace

asio::awaitable<std::expected<std::vector<model::WorkItemFull>, client::ClientError>>
fetch_work_items(const client::TrackerClient& client, std::string_view issue_id) {
  return detail::get_list_as<model::WorkItemFull>(
      client, work_items_path(issue_id,
                              "?fields=id,date,duration(minutes,presentation),"
                              "author(login,fullName),text"));
}

asio::awaitable<std::expected<void, client::ClientError>> post_work_item(
    const client::TrackerClient& client, std::string_view issue_id, std::uint32_t minutes,
    std::string_view description) {
  const auto path = work_items_path(issue_id, "?fields=date,duration(minutes),author(login),text");
  if (!path) co_return std::unexpected(path.error());
  // Checked after the path, so an empty issue id is reported before a zero length; zero is the
  // only unsigned value that is not positive.
  if (minutes == 0)
    co_return std::unexpected(client::ClientError::message("minutes must be positive"));
  if (description.empty()) {
    co_return std::unexpected(client::ClientError::message("description is required"));
  }
  const plv::json::Value body = work_item_body(minutes, description);
  // The answer's body is not used; only its success or failure counts.
  auto answer = co_await client::post_json(client, *path, body);
  if (!answer) co_return std::unexpected(client::ClientError(std::move(answer).error()));
  co_return std::expected<void, client::ClientError>{};
}

asio::awaitable<std::expected<void, client::ClientError>> delete_work_item_record(
    const client::TrackerClient& client, std::string_view issue_id, std::string_view work_item_id) {
  // The issue is checked before the work item, in the order of the arguments.
  const auto items = work_items_path(issue_id, "/");
  if (!items) co_return std::unexpected(items.error());
  const auto item = detail::id_segment(work_item_id, WORK_ITEM_ID_REQUIRED);
  if (!item) co_return std::unexpected(item.error());
  // The collection path ending in '/' plus the encoded item id, for example ".../workItems/" +
  // "123".
  auto deleted = co_await client::delete_(client, *items + *item);
  if (!deleted) co_return std::unexpected(client::ClientError(std::move(deleted).error()));
  co_return std::expected<void, client::ClientError>{};
}

}  // namespace tessaly::api
