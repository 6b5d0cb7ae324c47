#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "platform/json/value.h"
#include "src/toolkit/argument_field.h"

namespace plovane {

inline constexpr std::string_view JSON_SCHEMA_DRAFT =
    "https://json-schema.org/draft/2020-12/schema";

// The input schema of an argument type with these fields: "type", "properties" (left out
// without fields), "required" (left out without required fields), "title", "$schema".
[[nodiscard]] plv::json::Object build_input_schema(std::string_view title,
                                                   std::span<const FieldInfo> fields);

// The input schema of T, built on first use and shared by every tool that takes T.
template <ArgumentType T>
[[nodiscard]] const std::shared_ptr<const plv::json::Object>& input_schema_for() {
  static constexpr auto FIELDS = field_infos<T>();
  static const auto SCHEMA =
      std::make_shared<const plv::json::Object>(build_input_schema(T::TITLE, FIELDS));
  return SCHEMA;
}

}  // namespace plovane
