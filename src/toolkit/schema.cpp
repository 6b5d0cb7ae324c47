/*
 * Builds a JSON Schema object for an argument type from its field descriptions. Each field becomes
 * one property, in declaration order, and the names of required fields are collected into
 * "required".
 */
#include "src/toolkit/schema.h"

#include <string>
#include <utility>

namespace plovane {

namespace {

namespace json = plv::json;

json::Value property_type(const FieldInfo& field) {
  // Text maps to "string"; every other kind maps to "integer".
  const std::string_view base = field.kind == FieldKind::Text ? "string" : "integer";
  if (field.required) return json::Value(base);
  // An optional field's type is ["string", "null"] or ["integer", "null"], matching the null that
  // store_field accepts for optional members.
  return json::Value(json::Array{json::Value(base), json::Value("null")});
}

json::Object property_schema(const FieldInfo& field) {
  json::Object property;
  property.append("type", property_type(field));
  if (field.kind == FieldKind::Uint32) {
    property.append("format", "uint32");
    // Only a lower bound is declared; the u32 upper bound is enforced when read_u32 reads the
    // value.
    property.append("minimum", 0);
  }
  property.append("description", field.description);
  // Optional fields say their default is null, which is the empty member a record starts with.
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

}  // namespace plovane
