#pragma once

#include <asio/awaitable.hpp>

#include "src/toolkit/render.h"
#include "src/tools/projects/arguments.h"
#include "tessaly/src/client/tracker_client.h"

namespace plovane::tools {

// The bodies of the project tools: each makes its tracker requests one after another and yields
// the result text, or -32603 with the error's text.
[[nodiscard]] asio::awaitable<ToolText> run_list_projects(
    const tessaly::client::TrackerClient& client);
[[nodiscard]] asio::awaitable<ToolText> run_get_project(
    ProjectRefArgs args, const tessaly::client::TrackerClient& client);
[[nodiscard]] asio::awaitable<ToolText> run_list_project_states(
    ProjectRefArgs args, const tessaly::client::TrackerClient& client);
[[nodiscard]] asio::awaitable<ToolText> run_list_project_vcs_processors(
    ProjectRefArgs args, const tessaly::client::TrackerClient& client);

}  // namespace plovane::tools
