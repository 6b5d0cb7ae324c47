#include "src/tools/unbuilt_body.h"
#include "src/tools/work_items/tools.h"

// Tools listed in the catalogue whose bodies are not built yet: their arguments are read and
// checked as usual, then the call fails plainly.
namespace plovane::tools {

asio::awaitable<ToolText> run_list_work_items(ListWorkItemsArgs /*args*/,
                                              const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

asio::awaitable<ToolText> run_add_work_item(AddWorkItemArgs /*args*/,
                                            const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

asio::awaitable<ToolText> run_delete_work_item(DeleteWorkItemArgs /*args*/,
                                               const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

}  // namespace plovane::tools
