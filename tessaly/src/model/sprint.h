#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/src/model/record_io.h"

namespace tessaly::model {

// One sprint of an agile board.
struct Sprint {
  std::string id{};
  std::string name{};
  bool is_current = false;
  std::optional<std::int64_t> start{};
  std::optional<std::int64_t> finish{};
  bool archived = false;

  friend bool operator==(const Sprint&, const Sprint&) = default;
};

template <>
inline constexpr bool is_record<Sprint> = true;
extern template struct Codec<Sprint>;

}  // namespace tessaly::model
