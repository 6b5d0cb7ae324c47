#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/src/model/record.h"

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

enum class SprintField : std::uint8_t { Id, Name, IsCurrent, Start, Finish, Archived };

// The field a key of a sprint object names (the whole key, byte for byte), or nullopt.
[[nodiscard]] std::optional<SprintField> match_sprint_field(std::string_view key);

[[nodiscard]] plv::json::Result<std::vector<Sprint>> read_sprint_list(plv::json::Reader& reader);
[[nodiscard]] plv::json::Result<std::vector<Sprint>> read_sprint_list_from_value(
    const plv::json::Value& value);

// Every sprint with all six keys; an absent start or finish is null.
void write_sprint_list(plv::json::Writer& writer, const std::vector<Sprint>& sprints);

}  // namespace tessaly::model
