#pragma once

#include <asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "tessaly/src/client/client_error.h"
#include "tessaly/src/client/requests.h"
#include "tessaly/src/client/tracker_client.h"
#include "tessaly/src/model/issue.h"
#include "tessaly/src/model/sprint.h"

namespace tessaly::api {

// What the search asks of every issue. The tracker also sends the assignee, which the issue
// record does not keep: it reaches the caller only as a custom field.
inline constexpr std::string_view SEARCH_FIELDS =
    "idReadable,summary,customFields(name,value(login,fullName,presentation,name)),"
    "assignee(fullName,login)";

// The issues matching the query (all visible issues when absent or empty), each with its
// sprints from a further read per issue, one after another. Only the search itself fails the
// operation: a failed sprint lookup is logged as a WARN event and leaves that issue without
// sprints. The query is sent as given, only percent-encoded; `top` and `skip` only when given,
// and an answer with more issues than `top` fails. An issue that the tracker sent with an empty
// idReadable fails the search before any sprint lookup.
[[nodiscard]] asio::awaitable<std::expected<std::vector<model::Issue>, client::ClientError>>
query_issues(const client::TrackerClient& client, std::optional<std::string_view> query,
             std::optional<std::uint32_t> top, std::optional<std::uint32_t> skip);

// The id and name of each sprint the issue is on, read page by page; the other sprint members
// keep their defaults. An empty id is refused before any request.
[[nodiscard]] asio::awaitable<std::expected<std::vector<model::Sprint>, client::ClientError>>
fetch_issue_sprint_refs(const client::TrackerClient& client, std::string_view issue_id);

}  // namespace tessaly::api
