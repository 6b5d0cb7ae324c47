/*
 * Searches issues with one request, then gives each hit its sprints by a further paged read per
 * issue, awaited one after another. The search path carries the fields, the encoded query and the
 * optional paging. A failed search or an issue with an empty id ends the operation. A failed
 * sprint read is only logged, and the loop moves on to the next issue.
 */
#include "tessaly/src/api/issue_search.h"

#include <string>
#include <utility>

#include "platform/log/logger.h"
#include "tessaly/src/api/issue_reads.h"
#include "tessaly/src/client/paging.h"

namespace tessaly::api {

namespace {

constexpr std::string_view LOG_TARGET = "tessaly::api";

std::string search_path(std::string_view query, std::optional<std::uint32_t> top,
                        std::optional<std::uint32_t> skip) {
  std::string path = "/api/issues?fields=";
  path += SEARCH_FIELDS;
  path += "&query=";
  // The query is encoded like a path segment although it sits in the query string; an empty query
  // still leaves "&query=" with nothing after it.
  path += client::encode_path_segment(query);
  if (top) path += "&$top=" + std::to_string(*top);
  if (skip) path += "&$skip=" + std::to_string(*skip);
  return path;
}

void log_sprint_lookup_failure(std::string_view issue_id, const client::ClientError& error) {
  const std::string text = error.to_string();
  plv::log::warn(
      LOG_TARGET, "could not fetch sprints for issue; continuing",
      {plv::log::Field::display("issue", issue_id), plv::log::Field::display("error", text)});
}

}  // namespace

asio::awaitable<std::expected<std::vector<model::Issue>, client::ClientError>> query_issues(
    const client::TrackerClient& client, std::optional<std::string_view> query,
    std::optional<std::uint32_t> top, std::optional<std::uint32_t> skip) {
  const std::string path = search_path(query.value_or(std::string_view{}), top, skip);
  // The bound goes on to get_list, so an answer longer than top fails; without top, model::UNASKED
  // is passed instead of a count.
  const std::size_t asked = top ? client::asked_with_top(*top) : model::UNASKED;
  auto issues = co_await client::get_list<model::Issue>(client, path, asked);
  if (!issues) co_return std::unexpected(client::ClientError(std::move(issues).error()));
  // An issue without an id cannot be looked up: its sprint path would be the collection's.
  for (const model::Issue& issue : *issues) {
    if (issue.id_readable.empty()) co_return std::unexpected(detail::empty_tracker_id("an issue"));
  }
  // Each lookup is awaited in turn, so n issues cost at least n+1 requests, more when a sprint
  // list spans several pages.
  for (model::Issue& issue : *issues) {
    auto sprints = co_await fetch_issue_sprint_refs(client, issue.id_readable);
    if (!sprints) {
      // The error is logged rather than returned, and that issue's sprints are left as they were.
      log_sprint_lookup_failure(issue.id_readable, sprints.error());
      continue;
    }
    issue.sprints = std::move(*sprints);
  }
  co_return std::move(*issues);
}

asio::awaitable<std::expected<std::vector<model::Sprint>, client::ClientError>>
fetch_issue_sprint_refs(const client::TrackerClient& client, std::string_view issue_id) {
  return detail::get_list_as<model::Sprint>(
      client, detail::issue_path(issue_id, "/sprints?fields=id,name"));
}

}  // namespace tessaly::api
