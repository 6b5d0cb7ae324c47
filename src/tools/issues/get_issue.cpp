#include "src/tools/issues/tools.h"
#include "tessaly/src/api/issue_detail.h"

namespace plovane::tools {

namespace {

// Every member is written, also when its list is empty, so the reader can tell an issue without
// comments from one whose comments could not be fetched only by the warnings.
void write_issue_detail(plv::json::Writer& writer, const tessaly::api::IssueDetail& detail) {
  writer.begin_object();
  writer.key("issue");
  tessaly::model::write_record(writer, detail.issue);
  writer.key("comments");
  tessaly::model::write_list(writer, detail.comments);
  writer.key("workItems");
  tessaly::model::write_list(writer, detail.work_items);
  writer.key("sprints");
  tessaly::model::write_list(writer, detail.sprints);
  writer.key("links");
  tessaly::model::write_list(writer, detail.links);
  writer.key("warnings");
  writer.begin_array();
  for (const std::string& warning : detail.warnings) writer.string(warning);
  writer.end_array();
  writer.end_object();
}

}  // namespace

asio::awaitable<ToolText> run_get_issue(GetIssueArgs args,
                                        const tessaly::client::TrackerClient& client) {
  auto detail = co_await tessaly::api::fetch_issue_detail(client, args.issue_id);
  if (!detail) co_return std::unexpected(tool_failure(detail.error()));
  co_return to_pretty_json_with(
      [&](plv::json::Writer& writer) { write_issue_detail(writer, *detail); });
}

}  // namespace plovane::tools
