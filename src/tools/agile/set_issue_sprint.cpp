#include <string>
#include <vector>

#include "platform/json/value.h"
#include "src/tools/agile/tools.h"
#include "tessaly/src/api/agile.h"

namespace plovane::tools {

// The operation checks the names and refuses an empty issue id; the tracker's command judges
// the rest. The confirmation echoes all three texts as given.
asio::awaitable<ToolText> run_set_issue_sprint(SetSprintArgs args,
                                               const tessaly::client::TrackerClient& client) {
  const std::vector<std::string> issue_ids{args.issue_id};
  auto applied =
      co_await tessaly::api::add_to_sprint(client, args.board_name, args.sprint_name, issue_ids);
  if (!applied) co_return std::unexpected(tool_failure(applied.error()));
  plv::json::Object confirmation;
  confirmation.append("ok", true);
  confirmation.append("issue_id", args.issue_id);
  confirmation.append("board", args.board_name);
  confirmation.append("sprint", args.sprint_name);
  co_return change_made_text(to_pretty_json(plv::json::Value(std::move(confirmation))));
}

}  // namespace plovane::tools
