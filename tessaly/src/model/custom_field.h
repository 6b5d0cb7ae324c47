#pragma once

#include <string>
#include <vector>

#include "platform/json/value.h"
#include "tessaly/src/model/record.h"

namespace tessaly::model {

// One custom field of an issue. The value is whatever JSON the tracker sends, kept as received.
struct CustomField {
  std::string name{};
  plv::json::Value value{};

  friend bool operator==(const CustomField&, const CustomField&) = default;
};

// An issue read only for its custom fields.
struct CustomFieldsOnly {
  std::vector<CustomField> custom_fields{};

  friend bool operator==(const CustomFieldsOnly&, const CustomFieldsOnly&) = default;
};

template <>
inline constexpr bool is_record<CustomField> = true;
template <>
inline constexpr bool is_record<CustomFieldsOnly> = true;
extern template struct Codec<CustomField>;
extern template struct Codec<CustomFieldsOnly>;

[[nodiscard]] plv::json::Result<std::vector<CustomField>> read_custom_field_list(
    plv::json::Reader& reader);
[[nodiscard]] plv::json::Result<std::vector<CustomField>> read_custom_field_list_from_value(
    const plv::json::Value& value);
[[nodiscard]] plv::json::Result<CustomFieldsOnly> read_custom_fields_only(
    plv::json::Reader& reader);

// An array of {name, value} objects; a JSON null value is written as null.
void write_custom_field_list(plv::json::Writer& writer, const std::vector<CustomField>& fields);

}  // namespace tessaly::model
