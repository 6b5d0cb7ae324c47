#pragma once

#include <asio/awaitable.hpp>
#include <expected>
#include <optional>
#include <string_view>

#include "tessaly/src/client/client_error.h"
#include "tessaly/src/client/tracker_client.h"
#include "tessaly/src/model/issue.h"

namespace tessaly::api {

// What the tracker sends back of a created or updated issue.
inline constexpr std::string_view CHANGED_ISSUE_FIELDS =
    "idReadable,summary,customFields(name,value(login,fullName,presentation,name))";

// Creates an issue in the project whose short name is given, and yields it as the tracker
// answers. Checked before anything is sent: a blank summary ("summary is required") first, then
// a blank project short name ("project short name is required"). The project is looked up by the
// untrimmed short name; summary and description go out as given (an empty description not at
// all). The issue type and assignee are trimmed, and each is set only when something is left.
[[nodiscard]] asio::awaitable<std::expected<model::Issue, client::ClientError>> create_issue_record(
    const client::TrackerClient& client, std::string_view project_short_name,
    std::string_view summary, std::string_view description,
    std::optional<std::string_view> issue_type, std::optional<std::string_view> assignee);

// Sets the summary and the description that are given, as given (empty texts included), and
// yields the issue as the tracker answers. With neither, the empty change is still sent.
[[nodiscard]] asio::awaitable<std::expected<model::Issue, client::ClientError>> update_issue_record(
    const client::TrackerClient& client, std::string_view issue_id,
    std::optional<std::string_view> summary, std::optional<std::string_view> description);

// Deletes the issue; sent once. For both, an empty id fails with ISSUE_ID_REQUIRED before any
// request: as a path it would aim at the collection.
[[nodiscard]] asio::awaitable<std::expected<void, client::ClientError>> delete_issue_record(
    const client::TrackerClient& client, std::string_view issue_id);

}  // namespace tessaly::api
