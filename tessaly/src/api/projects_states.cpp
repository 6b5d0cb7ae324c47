#include <utility>

#include "platform/json/value.h"
#include "tessaly/src/api/projects.h"
#include "tessaly/src/client/paging.h"

namespace tessaly::api {

namespace {

namespace json = plv::json;

// The member `key` of `value` when `value` is an object holding it; null otherwise.
const json::Value* member(const json::Value& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  return value.as_object().find(key);
}

// The "values" array of the first custom field named exactly "State" whose bundle has such an
// array; fields of other shapes are passed over rather than failing the whole answer.
const json::Array* state_values(const json::Array& custom_fields) {
  for (const json::Value& custom_field : custom_fields) {
    const json::Value* field = member(custom_field, "field");
    if (field == nullptr) continue;
    const json::Value* name = member(*field, "name");
    if (name == nullptr || !name->is_string() || name->as_string() != "State") continue;
    const json::Value* bundle = member(custom_field, "bundle");
    if (bundle == nullptr) continue;
    const json::Value* values = member(*bundle, "values");
    if (values == nullptr || !values->is_array()) continue;
    return &values->as_array();
  }
  return nullptr;
}

}  // namespace

asio::awaitable<std::expected<std::vector<model::BundleValue>, client::ClientError>>
fetch_project_states(const client::TrackerClient& client, std::string_view short_name) {
  auto project_id = co_await resolve_project(client, short_name);
  if (!project_id) co_return std::unexpected(std::move(project_id).error());
  const std::string path = "/api/admin/projects/" + client::encode_path_segment(*project_id) +
                           "/customFields?fields=" + std::string(PROJECT_CUSTOM_FIELDS);
  // Read page by page: a State field after the tracker's first few dozen would be missed.
  auto custom_fields = co_await client::get_all_pages<json::Value>(client, path);
  if (!custom_fields)
    co_return std::unexpected(client::ClientError(std::move(custom_fields).error()));

  std::vector<model::BundleValue> states;
  const json::Array* values = state_values(*custom_fields);
  if (values == nullptr) co_return states;
  states.reserve(values->size());
  for (const json::Value& value : *values) {
    auto state = model::read_record<model::BundleValue>(value);
    // A parsed value has no place in the body, so the message stands without a position.
    if (!state) {
      co_return std::unexpected(
          client::ClientError::message("decode state value: " + state.error().message));
    }
    states.push_back(std::move(*state));
  }
  co_return states;
}

}  // namespace tessaly::api
