#pragma once

#include <string>
#include <vector>

#include "tessaly/src/model/record_io.h"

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

}  // namespace tessaly::model
