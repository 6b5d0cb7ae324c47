#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/src/model/custom_field.h"
#include "tessaly/src/model/record_io.h"
#include "tessaly/src/model/sprint.h"

namespace tessaly::model {

// An issue of the tracker. `sprints` is filled only when the tracker sends them.
struct Issue {
  std::string id_readable{};
  std::string summary{};
  std::string description{};
  std::optional<std::int64_t> resolved{};  // time stamp
  std::vector<CustomField> custom_fields{};
  std::vector<Sprint> sprints{};

  friend bool operator==(const Issue&, const Issue&) = default;
};

template <>
inline constexpr bool is_record<Issue> = true;
extern template struct Codec<Issue>;

}  // namespace tessaly::model
