#pragma once

#include <string>
#include <vector>

#include "tessaly/src/model/record.h"

namespace tessaly::model {

// One value of a project's State field.
struct BundleValue {
  std::string name{};
  std::string description{};
  bool is_resolved = false;

  friend bool operator==(const BundleValue&, const BundleValue&) = default;
};

template <>
inline constexpr bool is_record<BundleValue> = true;
extern template struct Codec<BundleValue>;

// One element of the State field's values, taken from a tree its caller already parsed.
[[nodiscard]] plv::json::Result<BundleValue> read_bundle_value_from_value(
    const plv::json::Value& value);
void write_bundle_value_list(plv::json::Writer& writer, const std::vector<BundleValue>& values);

}  // namespace tessaly::model
