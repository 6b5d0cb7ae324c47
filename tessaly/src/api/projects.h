#pragma once

#include <asio/awaitable.hpp>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/src/api/projects_vcs_processor.h"
#include "tessaly/src/client/client_error.h"
#include "tessaly/src/client/tracker_client.h"
#include "tessaly/src/model/bundle_value.h"
#include "tessaly/src/model/project.h"

namespace tessaly::api {

// The project fields every project list request asks for.
inline constexpr std::string_view PROJECT_FIELDS =
    "id,shortName,name,description,archived,leader(id,login,fullName,email,banned)";
// Enough of a project's custom fields to find its State field and read that field's values.
inline constexpr std::string_view PROJECT_CUSTOM_FIELDS =
    "field(name),bundle(values(name,description,isResolved))";
// Enough of a project's plugin settings to list its VCS integration processors.
inline constexpr std::string_view PROJECT_PLUGIN_FIELDS =
    "plugins(vcsIntegrationSettings(processors($type,enabled,path,server(url))))";

// Every project, read page by page, in the tracker's order.
[[nodiscard]] asio::awaitable<std::expected<std::vector<model::Project>, client::ClientError>>
fetch_projects(const client::TrackerClient& client);

// The first project, in the tracker's order, whose shortName has exactly the bytes of
// `short_name` (nothing trimmed or case-folded). The whole list is fetched on every call.
// A miss is the Message "project '{}' not found" with the argument as given.
[[nodiscard]] asio::awaitable<std::expected<model::Project, client::ClientError>>
find_project_by_short_name(const client::TrackerClient& client, std::string_view short_name);

// The same lookup, yielding only the project's id (what issue and article bodies and the
// project's own paths refer to). A project that the tracker sent with an empty id fails with
// "the tracker sent project '{}' with an empty id".
[[nodiscard]] asio::awaitable<std::expected<std::string, client::ClientError>> resolve_project(
    const client::TrackerClient& client, std::string_view short_name);

// The values of the project's State field, in the tracker's order; empty when the project has
// no such field or the field has no values. A value that does not read is the Message
// "decode state value: {}".
[[nodiscard]] asio::awaitable<std::expected<std::vector<model::BundleValue>, client::ClientError>>
fetch_project_states(const client::TrackerClient& client, std::string_view short_name);

// The project's VCS integration processors; empty when the project has no such settings.
[[nodiscard]] asio::awaitable<std::expected<std::vector<VcsProcessor>, client::ClientError>>
fetch_vcs_processors(const client::TrackerClient& client, std::string_view short_name);

}  // namespace tessaly::api
