/*
 * Lists the sprints of a board, given by id or by name, and puts issues onto a sprint through the
 * command endpoint. The by-name read first resolves the board with find_board_by_name, then reads
 * its sprints with the paging helper. Adding to a sprint checks its inputs and hands a built
 * command text to run_command.
 */
#include <string>
#include <utility>

#include "platform/text/white_space.h"
#include "tessaly/src/api/agile.h"
#include "tessaly/src/api/issue_command.h"
#include "tessaly/src/api/path_ids.h"
#include "tessaly/src/client/paging.h"

namespace tessaly::api {

namespace {

// Without "archived": every sprint comes back with the reader's default for it.
constexpr std::string_view SPRINT_FIELDS = "id,name,isCurrent,start,finish";

// Any error from id_segment, such as the one for an empty id, is returned unchanged. The path is
// built only from the segment it yields.
std::expected<std::string, client::ClientError> sprints_path(std::string_view board_id) {
  auto segment = detail::id_segment(board_id, BOARD_ID_REQUIRED);
  if (!segment) return std::unexpected(std::move(segment).error());
  std::string path = "/api/agiles/" + *segment + "/sprints?fields=";
  path += SPRINT_FIELDS;
  return path;
}

// The tracker's command that moves issues onto a sprint: both names in literal braces, as given.
std::string sprint_command(std::string_view board_name, std::string_view sprint_name) {
  // Example: board "Team A" and sprint "S 1" give "Board {Team A} {S 1}". Nothing is escaped, so a
  // brace inside a name goes out as it is.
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
  const auto path = sprints_path(board_id);
  if (!path) co_return std::unexpected(path.error());
  auto sprints = co_await client::get_all_pages<model::Sprint>(client, *path);
  if (!sprints) co_return std::unexpected(client::ClientError(std::move(sprints).error()));
  co_return std::move(*sprints);
}

asio::awaitable<std::expected<std::vector<model::Sprint>, client::ClientError>>
fetch_sprints_by_board_name(const client::TrackerClient& client, std::string_view board_name) {
  auto board = co_await find_board_by_name(client, board_name);
  if (!board) co_return std::unexpected(std::move(board).error());
  // A board that was found by name but has an empty id is reported as an empty tracker id naming
  // that board, before any sprint request is made.
  if (board->id.empty()) {
    co_return std::unexpected(detail::empty_tracker_id("board '" + std::string(board_name) + "'"));
  }
  co_return co_await fetch_board_sprints(client, board->id);
}

asio::awaitable<std::expected<void, client::ClientError>> add_to_sprint(
    const client::TrackerClient& client, std::string_view board_name, std::string_view sprint_name,
    const std::vector<std::string>& issue_ids) {
  // The checks run in this order, so a blank board name is reported even when the sprint name and
  // the ids are missing too. None of them sends a request.
  if (plv::text::is_blank(board_name)) {
    co_return std::unexpected(client::ClientError::message("board name is required"));
  }
  if (plv::text::is_blank(sprint_name)) {
    co_return std::unexpected(client::ClientError::message("sprint name is required"));
  }
  if (issue_ids.empty()) {
    co_return std::unexpected(client::ClientError::message("at least one issue id is required"));
  }
  // An empty id among them is refused by run_command before anything is sent.
  const std::string command = sprint_command(board_name, sprint_name);
  co_return co_await run_command(client, command, issue_ids);
}

}  // namespace tessaly::api
