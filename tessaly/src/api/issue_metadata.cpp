/*
 * Reads an issue's custom fields with one GET, and its attachments and the tracker's link types
 * page by page, each through the shared readers. The issue paths pass through issue_path first, so
 * an empty id fails before any request.
 */
#include "tessaly/src/api/issue_metadata.h"

#include <string>

#include "tessaly/src/api/issue_reads.h"

namespace tessaly::api {

namespace {

constexpr std::string_view CUSTOM_FIELDS_TAIL =
    "?fields=customFields(name,value($type,name,presentation,fullName,login,minutes,text))";
// Begins with '/', so issue_path yields "/api/issues/{encoded id}/attachments?fields=..." with the
// query following the new segment.
constexpr std::string_view ATTACHMENTS_TAIL =
    "/attachments?fields=id,name,url,size,mimeType,created,author(login,fullName)";
constexpr std::string_view LINK_TYPES_PATH =
    "/api/issueLinkTypes?fields=name,localizedName,sourceToTarget,targetToSource,directed";

}  // namespace

asio::awaitable<std::expected<model::CustomFieldsOnly, client::ClientError>>
fetch_issue_custom_fields(const client::TrackerClient& client, std::string_view issue_id) {
  return detail::get_as<model::CustomFieldsOnly>(client,
                                                 detail::issue_path(issue_id, CUSTOM_FIELDS_TAIL));
}

asio::awaitable<std::expected<std::vector<model::Attachment>, client::ClientError>>
fetch_issue_attachments(const client::TrackerClient& client, std::string_view issue_id) {
  return detail::get_list_as<model::Attachment>(client,
                                                detail::issue_path(issue_id, ATTACHMENTS_TAIL));
}

asio::awaitable<std::expected<std::vector<model::IssueLinkType>, client::ClientError>>
fetch_link_types(const client::TrackerClient& client) {
  // No id goes into this path, so it is wrapped as an always-formed PathOrError and only the paged
  // read itself can fail.
  return detail::get_list_as<model::IssueLinkType>(client, std::string(LINK_TYPES_PATH));
}

}  // namespace tessaly::api
