/*
 * Creates, updates and deletes issues. Creation checks the summary and then the project short
 * name, resolves the project id with resolve_project, and posts a body with the project reference,
 * the texts and up to two preset custom fields. Updates post only the texts given to the issue's
 * path. Both ask for CHANGED_ISSUE_FIELDS and read the answer as an Issue. Deletion sends a DELETE
 * to the bare issue path.
 */
#include "tessaly/src/api/issue_changes.h"

#include <string>
#include <utility>

#include "platform/json/value.h"
#include "platform/text/white_space.h"
#include "tessaly/src/api/issue_reads.h"
#include "tessaly/src/api/projects.h"
#include "tessaly/src/client/requests.h"

namespace tessaly::api {

namespace {

constexpr std::string_view SUMMARY_REQUIRED = "summary is required";
constexpr std::string_view PROJECT_REQUIRED = "project short name is required";

// A custom field the creation can set: its name, the tracker's type of it, and the member of
// the value that names the choice.
struct PresetField {
  std::string_view name;
  std::string_view type;
  // The member that names the choice inside "value": "name" for the enum field, "login" for the
  // user field.
  std::string_view value_key;
};

constexpr PresetField TYPE_FIELD{"Type", "SingleEnumIssueCustomField", "name"};
constexpr PresetField ASSIGNEE_FIELD{"Assignee", "SingleUserIssueCustomField", "login"};

// Appends the field when the choice has something left after trimming.
void add_preset(plv::json::Array& fields, const PresetField& field,
                std::optional<std::string_view> choice) {
  if (!choice) return;
  const std::string_view trimmed = plv::text::trim_white_space(*choice);
  if (trimmed.empty()) return;
  // Example: for the assignee "  dev " this appends
  // {"name":"Assignee","$type":"SingleUserIssueCustomField","value":{"login":"dev"}}. A choice of
  // only white space adds nothing.
  plv::json::Object value;
  value.append(std::string(field.value_key), trimmed);
  plv::json::Object entry;
  entry.append("name", field.name);
  entry.append("$type", field.type);
  entry.append("value", std::move(value));
  fields.emplace_back(std::move(entry));
}

plv::json::Value creation_body(std::string_view project_id, std::string_view summary,
                               std::string_view description,
                               std::optional<std::string_view> issue_type,
                               std::optional<std::string_view> assignee) {
  plv::json::Object project;
  project.append("id", project_id);
  plv::json::Object body;
  body.append("project", std::move(project));
  body.append("summary", summary);
  // An empty description is left out of the body entirely, unlike update_body, which sends a given
  // empty text as "".
  if (!description.empty()) body.append("description", description);
  plv::json::Array fields;
  add_preset(fields, TYPE_FIELD, issue_type);
  add_preset(fields, ASSIGNEE_FIELD, assignee);
  // With neither preset set, the body has no customFields member at all rather than an empty
  // array.
  if (!fields.empty()) body.append("customFields", std::move(fields));
  return body;
}

plv::json::Value update_body(std::optional<std::string_view> summary,
                             std::optional<std::string_view> description) {
  plv::json::Object body;
  if (summary) body.append("summary", *summary);
  if (description) body.append("description", *description);
  return body;
}

// The tail is appended to "/api/issues" for creation and passed to issue_path for updates.
std::string changed_issue_tail() { return "?fields=" + std::string(CHANGED_ISSUE_FIELDS); }

}  // namespace

asio::awaitable<std::expected<model::Issue, client::ClientError>> create_issue_record(
    const client::TrackerClient& client, std::string_view project_short_name,
    std::string_view summary, std::string_view description,
    std::optional<std::string_view> issue_type, std::optional<std::string_view> assignee) {
  // The summary is checked before the project, so when both are blank the error is
  // SUMMARY_REQUIRED. Neither check sends a request.
  if (plv::text::is_blank(summary)) {
    co_return std::unexpected(client::ClientError::message(std::string(SUMMARY_REQUIRED)));
  }
  if (plv::text::is_blank(project_short_name)) {
    co_return std::unexpected(client::ClientError::message(std::string(PROJECT_REQUIRED)));
  }
  // The lookup gets the short name untrimmed. Its error is passed on unwrapped, while errors from
  // the post below are wrapped in a ClientError.
  auto project_id = co_await resolve_project(client, project_short_name);
  if (!project_id) co_return std::unexpected(std::move(project_id).error());
  const plv::json::Value body =
      creation_body(*project_id, summary, description, issue_type, assignee);
  const std::string path = "/api/issues" + changed_issue_tail();
  auto issue = co_await client::post_json_as<model::Issue>(client, path, body);
  if (!issue) co_return std::unexpected(client::ClientError(std::move(issue).error()));
  co_return std::move(*issue);
}

asio::awaitable<std::expected<model::Issue, client::ClientError>> update_issue_record(
    const client::TrackerClient& client, std::string_view issue_id,
    std::optional<std::string_view> summary, std::optional<std::string_view> description) {
  const auto path = detail::issue_path(issue_id, changed_issue_tail());
  if (!path) co_return std::unexpected(path.error());
  // With neither text given, the body is an empty object and is still posted.
  const plv::json::Value body = update_body(summary, description);
  auto issue = co_await client::post_json_as<model::Issue>(client, *path, body);
  if (!issue) co_return std::unexpected(client::ClientError(std::move(issue).error()));
  co_return std::move(*issue);
}

asio::awaitable<std::expected<void, client::ClientError>> delete_issue_record(
    const client::TrackerClient& client, std::string_view issue_id) {
  // The empty tail makes the path the bare issue path. issue_path still refuses an empty id, so
  // the DELETE is never aimed at the collection.
  const auto path = detail::issue_path(issue_id, "");
  if (!path) co_return std::unexpected(path.error());
  auto deleted = co_await client::delete_(client, *path);
  if (!deleted) co_return std::unexpected(client::ClientError(std::move(deleted).error()));
  co_return std::expected<void, client::ClientError>{};
}

}  // namespace tessaly::api
