/*
 * Resolves the project's id by short name, then reads its plugin settings with one GET and turns
 * them into processors. A failed lookup or GET fails the operation. An answer of any other shape
 * gives an empty list, since vcs_processors_from never fails.
 */
#include <utility>

#include "platform/json/value.h"
#include "tessaly/src/api/projects.h"
#include "tessaly/src/client/paging.h"

namespace tessaly::api {

asio::awaitable<std::expected<std::vector<VcsProcessor>, client::ClientError>> fetch_vcs_processors(
    const client::TrackerClient& client, std::string_view short_name) {
  auto project_id = co_await resolve_project(client, short_name);
  if (!project_id) co_return std::unexpected(std::move(project_id).error());
  const std::string path = "/api/admin/projects/" + client::encode_path_segment(*project_id) +
                           "?fields=" + std::string(PROJECT_PLUGIN_FIELDS);
  auto settings = co_await client::get_value(client, path);
  if (!settings) co_return std::unexpected(client::ClientError(std::move(settings).error()));
  co_return vcs_processors_from(*settings);
}

}  // namespace tessaly::api
