#include "src/tools/projects/tools.h"
#include "src/tools/unbuilt_body.h"

// Tools listed in the catalogue whose bodies are not built yet: their arguments are read and
// checked as usual, then the call fails plainly.
namespace plovane::tools {

asio::awaitable<ToolText> run_list_projects(const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

asio::awaitable<ToolText> run_get_project(ProjectRefArgs /*args*/,
                                          const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

asio::awaitable<ToolText> run_list_project_states(
    ProjectRefArgs /*args*/, const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

asio::awaitable<ToolText> run_list_project_vcs_processors(
    ProjectRefArgs /*args*/, const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

}  // namespace plovane::tools
