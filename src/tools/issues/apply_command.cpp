/*
 * Applies one tracker command to a single issue and confirms with an object that echoes the issue
 * id and the command.
 */
#include "src/tools/issues/tools.h"
#include "tessaly/src/api/issue_command.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_apply_command(ApplyCommandArgs args,
                                            const tessaly::client::TrackerClient& client) {
  // The command call takes a list of ids; this tool always passes exactly one.
  const std::vector<std::string> issue_ids{args.issue_id};
  auto applied = co_await tessaly::api::run_command(client, args.command, issue_ids);
  if (!applied) co_return std::unexpected(tool_failure(applied.error()));
  plv::json::Object confirmation;
  confirmation.append("ok", true);
  confirmation.append("issue_id", std::move(args.issue_id));
  confirmation.append("command", std::move(args.command));
  co_return change_made_text(to_pretty_json(plv::json::Value(std::move(confirmation))));
}

}  // namespace plovane::tools
