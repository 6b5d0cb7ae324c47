#include "tessaly/src/api/work_items.h"

#include <string>
#include <utility>

#include "platform/json/value.h"
#include "tessaly/src/client/paging.h"
#include "tessaly/src/client/requests.h"

namespace tessaly::api {

namespace {

// "/api/issues/{}/timeTracking/workItems" with the encoded issue id.
std::string work_items_path(std::string_view issue_id) {
  return "/api/issues/" + client::encode_path_segment(issue_id) + "/timeTracking/workItems";
}

// The tracker reads the length of new work from its presentation text alone ("90m"); the body
// carries no minutes number, date or author.
plv::json::Value work_item_body(std::uint32_t minutes, std::string_view description) {
  plv::json::Object duration;
  duration.append("presentation", std::to_string(minutes) + "m");
  plv::json::Object body;
  body.append("duration", std::move(duration));
  body.append("text", description);
  return body;
}

}  // namespace

asio::awaitable<std::expected<std::vector<model::WorkItemFull>, client::ClientError>>
fetch_work_items(const client::TrackerClient& client, std::string_view issue_id) {
  const std::string path =
      work_items_path(issue_id) +
      "?fields=id,date,duration(minutes,presentation),author(login,fullName),text";
  auto items = co_await client::get_all_pages<model::WorkItemFull>(client, path);
  if (!items) co_return std::unexpected(client::ClientError(std::move(items).error()));
  co_return std::move(*items);
}

asio::awaitable<std::expected<void, client::ClientError>> post_work_item(
    const client::TrackerClient& client, std::string_view issue_id, std::uint32_t minutes,
    std::string_view description) {
  if (minutes == 0)
    co_return std::unexpected(client::ClientError::message("minutes must be positive"));
  if (description.empty()) {
    co_return std::unexpected(client::ClientError::message("description is required"));
  }
  const std::string path =
      work_items_path(issue_id) + "?fields=date,duration(minutes),author(login),text";
  const plv::json::Value body = work_item_body(minutes, description);
  auto answer = co_await client::post_json(client, path, body);
  if (!answer) co_return std::unexpected(client::ClientError(std::move(answer).error()));
  co_return std::expected<void, client::ClientError>{};
}

asio::awaitable<std::expected<void, client::ClientError>> delete_work_item_record(
    const client::TrackerClient& client, std::string_view issue_id, std::string_view work_item_id) {
  const std::string path =
      work_items_path(issue_id) + "/" + client::encode_path_segment(work_item_id);
  auto deleted = co_await client::delete_(client, path);
  if (!deleted) co_return std::unexpected(client::ClientError(std::move(deleted).error()));
  co_return std::expected<void, client::ClientError>{};
}

}  // namespace tessaly::api
