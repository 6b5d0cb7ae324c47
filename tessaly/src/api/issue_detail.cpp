/*
 * Reads an issue together with its comments, work items, sprints and links, each with its own GET
 * under the issue path. fetch_issue_detail needs the issue itself to succeed. After that, the
 * other parts are read one after another in a fixed order. A failure in one of them only leaves
 * that part empty and adds a warning, so the caller gets a partial detail instead of an error.
 */
#include "tessaly/src/api/issue_detail.h"

#include <utility>

#include "platform/json/value.h"
#include "tessaly/src/api/issue_reads.h"

namespace tessaly::api {

namespace {

constexpr std::string_view ISSUE_TAIL =
    "?fields=idReadable,summary,description,"
    "customFields(name,value(login,fullName,presentation,name,minutes))";
constexpr std::string_view COMMENTS_TAIL =
    "/comments?fields=id,created,updated,text,author(login,fullName)";
constexpr std::string_view WORK_ITEMS_TAIL =
    "/timeTracking/workItems?fields=date,duration(minutes,presentation),"
    "author(login,fullName),text";
// Unlike the board's sprint list, this read also asks for archived.
constexpr std::string_view SPRINTS_TAIL = "/sprints?fields=id,name,isCurrent,start,finish,archived";
constexpr std::string_view LINKS_TAIL =
    "/links?fields=linkType(name,localizedName,sourceToTarget,targetToSource,directed),"
    "issues(idReadable,summary,resolved)";

// Keeps a part that arrived; a part that did not stays empty and says why.
template <class T>
void keep_part(std::expected<T, client::ClientError> part, std::string_view label, T& into,
               std::vector<std::string>& warnings) {
  // On failure the target is left untouched and keeps its empty default. Each warning reads
  // "<label>: <error text>".
  if (!part) {
    std::string warning(label);
    warning += ": ";
    warning += part.error().to_string();
    warnings.push_back(std::move(warning));
    return;
  }
  into = std::move(*part);
}

}  // namespace

asio::awaitable<std::expected<model::Issue, client::ClientError>> fetch_issue(
    const client::TrackerClient& client, std::string_view issue_id) {
  // The expected path is handed over as it is, so a refused id is dealt with inside get_as rather
  // than here.
  return detail::get_as<model::Issue>(client, detail::issue_path(issue_id, ISSUE_TAIL));
}

asio::awaitable<std::expected<std::vector<model::IssueComment>, client::ClientError>>
fetch_issue_comments(const client::TrackerClient& client, std::string_view issue_id) {
  return detail::get_list_as<model::IssueComment>(client,
                                                  detail::issue_path(issue_id, COMMENTS_TAIL));
}

asio::awaitable<std::expected<std::vector<model::WorkItem>, client::ClientError>>
fetch_issue_work_items(const client::TrackerClient& client, std::string_view issue_id) {
  return detail::get_list_as<model::WorkItem>(client,
                                              detail::issue_path(issue_id, WORK_ITEMS_TAIL));
}

asio::awaitable<std::expected<std::vector<model::Sprint>, client::ClientError>> fetch_issue_sprints(
    const client::TrackerClient& client, std::string_view issue_id) {
  return detail::get_list_as<model::Sprint>(client, detail::issue_path(issue_id, SPRINTS_TAIL));
}

asio::awaitable<std::expected<IssueLinks, client::ClientError>> fetch_issue_links(
    const client::TrackerClient& client, std::string_view issue_id) {
  // Entries are read as raw JSON values so that one unreadable link is skipped instead of failing
  // the whole list.
  auto entries = co_await detail::get_list_as<plv::json::Value>(
      client, detail::issue_path(issue_id, LINKS_TAIL));
  if (!entries) co_return std::unexpected(std::move(entries).error());
  IssueLinks result;
  result.links.reserve(entries->size());
  // Positions count every entry, skipped or not, so a warning points at the tracker's own list.
  for (std::size_t position = 0; position < entries->size(); ++position) {
    auto link = model::read_record<model::IssueLink>((*entries)[position]);
    if (!link) {
      // Example: an unreadable third entry gives "links: skipped entry 2: " followed by the
      // reason, since positions start at 0.
      result.warnings.push_back("links: skipped entry " + std::to_string(position) + ": " +
                                link.error().message);
      continue;
    }
    result.links.push_back(std::move(*link));
  }
  co_return std::move(result);
}

asio::awaitable<std::expected<IssueDetail, client::ClientError>> fetch_issue_detail(
    const client::TrackerClient& client, std::string_view issue_id) {
  // Only a failed issue read fails the whole call; the parts below are not requested then.
  auto issue = co_await fetch_issue(client, issue_id);
  if (!issue) co_return std::unexpected(std::move(issue).error());
  IssueDetail gathered{.issue = std::move(*issue)};

  auto comments = co_await fetch_issue_comments(client, issue_id);
  keep_part(std::move(comments), "comments", gathered.comments, gathered.warnings);
  auto work_items = co_await fetch_issue_work_items(client, issue_id);
  keep_part(std::move(work_items), "work items", gathered.work_items, gathered.warnings);
  auto sprints = co_await fetch_issue_sprints(client, issue_id);
  keep_part(std::move(sprints), "sprints", gathered.sprints, gathered.warnings);

  auto links = co_await fetch_issue_links(client, issue_id);
  // A failed link read adds one warning and leaves the links empty. On success, the per-entry skip
  // warnings are appended after the warnings of the earlier parts.
  if (!links) {
    gathered.warnings.push_back("links: " + links.error().to_string());
    co_return std::move(gathered);
  }
  gathered.links = std::move(links->links);
  for (std::string& warning : links->warnings) gathered.warnings.push_back(std::move(warning));
  co_return std::move(gathered);
}

}  // namespace tessaly::api
