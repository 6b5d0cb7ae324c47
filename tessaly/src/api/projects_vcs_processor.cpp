#include "tessaly/src/api/projects_vcs_processor.h"

#include <string_view>

namespace tessaly::api {

namespace {

namespace json = plv::json;

// The member `key` of `value` when `value` is an object holding it; null otherwise.
const json::Value* member(const json::Value* value, std::string_view key) {
  if (value == nullptr || !value->is_object()) return nullptr;
  return value->as_object().find(key);
}

// The text of a member that is a JSON string; the empty text for anything else.
std::string text_or_empty(const json::Value* value) {
  if (value == nullptr || !value->is_string()) return {};
  return value->as_string();
}

}  // namespace

VcsProcessor vcs_processor_from(const json::Value& element) {
  const json::Value* enabled = member(&element, "enabled");
  return VcsProcessor{
      .type = text_or_empty(member(&element, "$type")),
      // Only the JSON value true enables: a text "true" or a 1 does not.
      .enabled = enabled != nullptr && enabled->kind() == json::Kind::Bool && enabled->as_bool(),
      .path = text_or_empty(member(&element, "path")),
      .server_url = text_or_empty(member(member(&element, "server"), "url")),
  };
}

std::vector<VcsProcessor> vcs_processors_from(const json::Value& project) {
  const json::Value* processors =
      member(member(member(&project, "plugins"), "vcsIntegrationSettings"), "processors");
  std::vector<VcsProcessor> result;
  if (processors == nullptr || !processors->is_array()) return result;
  result.reserve(processors->as_array().size());
  for (const json::Value& element : processors->as_array()) {
    result.push_back(vcs_processor_from(element));
  }
  return result;
}

void write_vcs_processor(json::Writer& writer, const VcsProcessor& processor) {
  writer.begin_object();
  if (!processor.type.empty()) {
    writer.key("$type");
    writer.string(processor.type);
  }
  writer.key("enabled");
  writer.boolean(processor.enabled);
  writer.key("path");
  writer.string(processor.path);
  writer.key("serverUrl");
  writer.string(processor.server_url);
  writer.end_object();
}

void write_vcs_processor_list(json::Writer& writer, const std::vector<VcsProcessor>& processors) {
  writer.begin_array();
  for (const VcsProcessor& processor : processors) write_vcs_processor(writer, processor);
  writer.end_array();
}

}  // namespace tessaly::api
