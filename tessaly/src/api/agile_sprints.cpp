#include <iterator>
#include <string>
#include <utility>

#include "platform/text/white_space.h"
#include "tessaly/src/api/agile.h"
#include "tessaly/src/api/issue_command.h"
#include "tessaly/src/client/requests.h"

namespace tessaly::api {

namespace {

// Without "archived": every sprint comes back with the reader's default for it.
constexpr std::string_view SPRINT_FIELDS = "id,name,isCurrent,start,finish";

std::string sprint_page_path(std::string_view board_id, std::size_t skip) {
  std::string path = "/api/agiles/" + client::encode_path_segment(board_id) + "/sprints?fields=";
  path += SPRINT_FIELDS;
  path += "&$top=" + std::to_string(SPRINT_PAGE_SIZE);
  path += "&$skip=" + std::to_string(skip);
  return path;
}

// The tracker's command that moves issues onto a sprint: both names in literal braces, as given.
std::string sprint_command(std::string_view board_name, std::string_view sprint_name) {
  std::string command = "Board {";
  command += board_name;
  command += "} {";
  command += sprint_name;
  command += '}';
  return command;
}

}  // namespace

asio::awaitable<std::expected<std::vector<model::Sprint>, client::ClientError>> fetch_board_sprints(
    const client::TrackerClient& client, std::string_view board_id) {
  std::vector<model::Sprint> sprints;
  // A page that is not full is the last one; the tracker offers no total to stop at instead.
  for (std::size_t skip = 0;; skip += SPRINT_PAGE_SIZE) {
    const std::string path = sprint_page_path(board_id, skip);
    auto page = co_await client::get_json<std::vector<model::Sprint>>(client, path);
    if (!page) co_return std::unexpected(client::ClientError(std::move(page).error()));
    const std::size_t count = page->size();
    sprints.insert(sprints.end(), std::make_move_iterator(page->begin()),
                   std::make_move_iterator(page->end()));
    if (count < SPRINT_PAGE_SIZE) break;
  }
  co_return sprints;
}

asio::awaitable<std::expected<std::vector<model::Sprint>, client::ClientError>>
fetch_sprints_by_board_name(const client::TrackerClient& client, std::string_view board_name) {
  auto board = co_await find_board_by_name(client, board_name);
  if (!board) co_return std::unexpected(std::move(board).error());
  auto sprints = co_await fetch_board_sprints(client, board->id);
  co_return sprints;
}

asio::awaitable<std::expected<void, client::ClientError>> add_to_sprint(
    const client::TrackerClient& client, std::string_view board_name, std::string_view sprint_name,
    const std::vector<std::string>& issue_ids) {
  if (plv::text::is_blank(board_name)) {
    co_return std::unexpected(client::ClientError::message("board name is required"));
  }
  if (plv::text::is_blank(sprint_name)) {
    co_return std::unexpected(client::ClientError::message("sprint name is required"));
  }
  if (issue_ids.empty()) {
    co_return std::unexpected(client::ClientError::message("at least one issue id is required"));
  }
  const std::string command = sprint_command(board_name, sprint_name);
  auto applied = co_await run_command(client, command, issue_ids);
  co_return applied;
}

}  // namespace tessaly::api
