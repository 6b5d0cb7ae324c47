#include "src/tools/comments/tools.h"
#include "src/tools/unbuilt_body.h"

// Tools listed in the catalogue whose bodies are not built yet: their arguments are read and
// checked as usual, then the call fails plainly.
namespace plovane::tools {

asio::awaitable<ToolText> run_list_comments(ListCommentsArgs /*args*/,
                                            const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

asio::awaitable<ToolText> run_add_comment(AddCommentArgs /*args*/,
                                          const tessaly::client::TrackerClient& /*client*/) {
  return unbuilt_body();
}

}  // namespace plovane::tools
