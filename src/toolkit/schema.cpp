#include "src/toolkit/schema.h"

#include <mutex>
#include <string>
#include <utility>

namespace plovane {

namespace {

namespace json = plv::json;

json::Value property_type(const FieldInfo& field) {
  const std::string_view base = field.kind == FieldKind::Text ? "string" : "integer";
  if (field.required) return json::Value(base);
  return json::Value(json::Array{json::Value(base), json::Value("null")});
}

json::Object property_schema(const FieldInfo& field) {
  json::Object property;
  property.append("type", property_type(field));
  if (field.kind == FieldKind::Uint32) {
    property.append("format", "uint32");
    property.append("minimum", 0);
  }
  property.append("description", field.description);
  if (!field.required) property.append("default", nullptr);
  return property;
}

}  // namespace

json::Object build_input_schema(std::string_view title, std::span<const FieldInfo> fields) {
  json::Object properties;
  json::Array required;
  for (const FieldInfo& field : fields) {
    properties.append(std::string(field.name), property_schema(field));
    if (field.required) required.emplace_back(field.name);
  }
  json::Object schema;
  schema.append("type", "object");
  if (!properties.empty()) schema.append("properties", std::move(properties));
  if (!required.empty()) schema.append("required", std::move(required));
  schema.append("title", title);
  schema.append("$schema", JSON_SCHEMA_DRAFT);
  return schema;
}

SchemaCache& SchemaCache::for_this_thread() {
  thread_local SchemaCache cache;
  return cache;
}

std::shared_ptr<const json::Object> SchemaCache::find(std::type_index type) const {
  std::shared_lock lock(mutex_);
  const auto found = schemas_.find(type);
  if (found == schemas_.end()) return nullptr;
  return found->second;
}

void SchemaCache::store(std::type_index type, std::shared_ptr<const json::Object> schema) {
  std::unique_lock lock(mutex_);
  schemas_.insert_or_assign(type, std::move(schema));
}

std::shared_ptr<const json::Object> cached_input_schema(std::type_index type,
                                                        std::string_view title,
                                                        std::span<const FieldInfo> fields) {
  SchemaCache& cache = SchemaCache::for_this_thread();
  if (auto schema = cache.find(type)) return schema;
  // Generated with no lock held; only this thread can fill its own cache, so nothing races.
  auto schema = std::make_shared<const json::Object>(build_input_schema(title, fields));
  cache.store(type, schema);
  return schema;
}

}  // namespace plovane
