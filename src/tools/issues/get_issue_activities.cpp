#include "src/tools/issues/tools.h"
#include "tessaly/src/api/issue_activities.h"

namespace plovane::tools {

namespace {

// Without a `limit` the tool reads one page's worth; the operation itself has no default.
constexpr std::uint32_t DEFAULT_LIMIT = 100;

asio::awaitable<ToolText> get_issue_activities_body(const tessaly::client::TrackerClient& client,
                                                    std::string_view issue_id,
                                                    std::uint32_t limit) {
  co_return to_tool_text(co_await tessaly::api::fetch_issue_activities(client, issue_id, limit));
}

}  // namespace

asio::awaitable<ToolText> run_get_issue_activities(ActivitiesArgs args,
                                                   const tessaly::client::TrackerClient& client) {
  auto text =
      co_await get_issue_activities_body(client, args.issue_id, args.limit.value_or(DEFAULT_LIMIT));
  co_return text;
}

}  // namespace plovane::tools
