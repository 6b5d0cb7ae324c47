#pragma once

#include <asio/awaitable.hpp>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/src/client/client_error.h"
#include "tessaly/src/client/tracker_client.h"
#include "tessaly/src/model/issue.h"
#include "tessaly/src/model/issue_comment.h"
#include "tessaly/src/model/issue_link.h"
#include "tessaly/src/model/sprint.h"
#include "tessaly/src/model/work_item.h"

namespace tessaly::api {

// An issue with everything that hangs off it. Only the issue itself is certain: each list that
// could not be fetched stays empty and leaves a text in `warnings`, in the order the parts were
// asked for.
struct IssueDetail {
  model::Issue issue{};
  std::vector<model::IssueComment> comments{};
  std::vector<model::WorkItem> work_items{};
  std::vector<model::Sprint> sprints{};
  std::vector<model::IssueLink> links{};
  std::vector<std::string> warnings{};
};

// The links that read, and one warning per entry of the tracker's list that did not.
struct IssueLinks {
  std::vector<model::IssueLink> links{};
  std::vector<std::string> warnings{};
};

// Each operation reads a part of the issue whose id is given (percent-encoded in the path): the
// issue with one GET, each list whole, page by page. An empty id fails with ISSUE_ID_REQUIRED
// before any request.
[[nodiscard]] asio::awaitable<std::expected<model::Issue, client::ClientError>> fetch_issue(
    const client::TrackerClient& client, std::string_view issue_id);
[[nodiscard]] asio::awaitable<std::expected<std::vector<model::IssueComment>, client::ClientError>>
fetch_issue_comments(const client::TrackerClient& client, std::string_view issue_id);
[[nodiscard]] asio::awaitable<std::expected<std::vector<model::WorkItem>, client::ClientError>>
fetch_issue_work_items(const client::TrackerClient& client, std::string_view issue_id);
[[nodiscard]] asio::awaitable<std::expected<std::vector<model::Sprint>, client::ClientError>>
fetch_issue_sprints(const client::TrackerClient& client, std::string_view issue_id);
// The links are read one entry at a time, so that one bad entry is skipped on its own; only a
// failed page or a body that is not a list fails the operation.
[[nodiscard]] asio::awaitable<std::expected<IssueLinks, client::ClientError>> fetch_issue_links(
    const client::TrackerClient& client, std::string_view issue_id);

// The issue, then its comments, work items, sprints and links, one read after another. Fails only
// when the issue itself cannot be fetched; every later failure becomes a warning.
[[nodiscard]] asio::awaitable<std::expected<IssueDetail, client::ClientError>> fetch_issue_detail(
    const client::TrackerClient& client, std::string_view issue_id);

}  // namespace tessaly::api
