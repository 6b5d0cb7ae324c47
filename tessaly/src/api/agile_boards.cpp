/*
 * Reads the tracker's agile boards through the paging helper and picks one by name.
 * find_board_by_name builds on fetch_agile_boards, so every lookup reads the full board list
 * first.
 */
#include <utility>

#include "tessaly/src/api/agile.h"
#include "tessaly/src/client/paging.h"

namespace tessaly::api {

namespace {

constexpr std::string_view BOARDS_PATH = "/api/agiles?fields=id,name";

}  // namespace

asio::awaitable<std::expected<std::vector<model::AgileBoard>, client::ClientError>>
fetch_agile_boards(const client::TrackerClient& client) {
  auto boards = co_await client::get_all_pages<model::AgileBoard>(client, BOARDS_PATH);
  if (!boards) co_return std::unexpected(client::ClientError(std::move(boards).error()));
  co_return std::move(*boards);
}

asio::awaitable<std::expected<model::AgileBoard, client::ClientError>> find_board_by_name(
    const client::TrackerClient& client, std::string_view board_name) {
  auto boards = co_await fetch_agile_boards(client);
  if (!boards) co_return std::unexpected(std::move(boards).error());
  for (model::AgileBoard& board : *boards) {
    // The first board whose name matches exactly, case included, wins; later boards of the same
    // name are never looked at.
    if (board.name == board_name) co_return std::move(board);
  }
  co_return std::unexpected(client::ClientError::board_not_found(std::string(board_name)));
}

}  // namespace tessaly::api
