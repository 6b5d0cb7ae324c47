#pragma once

#include <string>
#include <vector>

#include "platform/json/value.h"
#include "tessaly/src/model/record_io.h"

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

}  // namespace tessaly::model
