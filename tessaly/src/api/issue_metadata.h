#pragma once

#include <asio/awaitable.hpp>
#include <expected>
#include <string_view>
#include <vector>

#include "tessaly/src/client/client_error.h"
#include "tessaly/src/client/tracker_client.h"
#include "tessaly/src/model/attachment.h"
#include "tessaly/src/model/custom_field.h"
#include "tessaly/src/model/issue_link_type.h"

namespace tessaly::api {

// The custom fields with one GET, with whatever value the tracker holds for each, of any kind;
// an answer without "customFields" gives an empty list. The attachments whole, page by page.
// An empty issue id fails with ISSUE_ID_REQUIRED before any request.
[[nodiscard]] asio::awaitable<std::expected<model::CustomFieldsOnly, client::ClientError>>
fetch_issue_custom_fields(const client::TrackerClient& client, std::string_view issue_id);
[[nodiscard]] asio::awaitable<std::expected<std::vector<model::Attachment>, client::ClientError>>
fetch_issue_attachments(const client::TrackerClient& client, std::string_view issue_id);
// Every kind of link the tracker knows, read page by page.
[[nodiscard]] asio::awaitable<std::expected<std::vector<model::IssueLinkType>, client::ClientError>>
fetch_link_types(const client::TrackerClient& client);

}  // namespace tessaly::api
