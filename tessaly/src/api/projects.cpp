/*
 * Reads the tracker's project list and finds one project in it by exact short name. fetch_projects
 * collects every page. The lookup scans the pages through find_in_pages. resolve_project narrows
 * the match to its id and refuses an empty id, which would otherwise form an empty segment in
 * later project paths.
 */
#include "tessaly/src/api/projects.h"

#include <utility>

#include "tessaly/src/api/path_ids.h"
#include "tessaly/src/client/paging.h"

namespace tessaly::api {

asio::awaitable<std::expected<std::vector<model::Project>, client::ClientError>> fetch_projects(
    const client::TrackerClient& client) {
  const std::string path = "/api/admin/projects?fields=" + std::string(PROJECT_FIELDS);
  auto projects = co_await client::get_all_pages<model::Project>(client, path);
  if (!projects) co_return std::unexpected(client::ClientError(std::move(projects).error()));
  co_return std::move(*projects);
}

asio::awaitable<std::expected<model::Project, client::ClientError>> find_project_by_short_name(
    const client::TrackerClient& client, std::string_view short_name) {
  const std::string path = "/api/admin/projects?fields=" + std::string(PROJECT_FIELDS);
  // Only the project sought is kept: a tracker of many large projects costs one page at a time.
  auto project = co_await client::find_in_pages<model::Project>(
      client, path,
      [short_name](const model::Project& project) { return project.short_name == short_name; });
  if (!project) co_return std::unexpected(client::ClientError(std::move(project).error()));
  // The outer expected holds the read's failure, the inner optional whether any entry matched; an
  // empty optional becomes the not-found Message.
  if (*project) co_return std::move(**project);
  co_return std::unexpected(
      client::ClientError::message("project '" + std::string(short_name) + "' not found"));
}

asio::awaitable<std::expected<std::string, client::ClientError>> resolve_project(
    const client::TrackerClient& client, std::string_view short_name) {
  auto project = co_await find_project_by_short_name(client, short_name);
  if (!project) co_return std::unexpected(std::move(project).error());
  // An empty id here would turn later paths such as "/api/admin/projects/{id}/customFields" into
  // the collection's own path.
  if (project->id.empty()) {
    co_return std::unexpected(
        detail::empty_tracker_id("project '" + std::string(short_name) + "'"));
  }
  co_return std::move(project->id);
}

}  // namespace tessaly::api
