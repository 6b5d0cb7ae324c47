#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/value.h"
#include "tessaly/src/model/author.h"
#include "tessaly/src/model/record.h"

namespace tessaly::model {

struct ActivityCategory {
  std::string id{};

  friend bool operator==(const ActivityCategory&, const ActivityCategory&) = default;
};

struct ActivityCustomFieldRef {
  std::string name{};

  friend bool operator==(const ActivityCustomFieldRef&, const ActivityCustomFieldRef&) = default;
};

// The field that an activity changed.
struct ActivityField {
  std::string name{};
  std::optional<ActivityCustomFieldRef> custom_field{};

  friend bool operator==(const ActivityField&, const ActivityField&) = default;
};

// One entry of an issue's change history; `added` and `removed` are kept as received.
struct Activity {
  std::string id{};
  std::int64_t timestamp = 0;
  Author author{};
  ActivityCategory category{};
  std::optional<ActivityField> field{};
  plv::json::Value added{};
  plv::json::Value removed{};

  friend bool operator==(const Activity&, const Activity&) = default;
};

template <>
inline constexpr bool is_record<ActivityCategory> = true;
template <>
inline constexpr bool is_record<ActivityCustomFieldRef> = true;
template <>
inline constexpr bool is_record<ActivityField> = true;
template <>
inline constexpr bool is_record<Activity> = true;
extern template struct Codec<ActivityCategory>;
extern template struct Codec<ActivityCustomFieldRef>;
extern template struct Codec<ActivityField>;
extern template struct Codec<Activity>;

[[nodiscard]] plv::json::Result<std::vector<Activity>> read_activity_list(
    plv::json::Reader& reader);
[[nodiscard]] plv::json::Result<ActivityCategory> read_activity_category(plv::json::Reader& reader);
// The JSON null gives absent.
[[nodiscard]] plv::json::Result<std::optional<ActivityField>> read_activity_field(
    plv::json::Reader& reader);
[[nodiscard]] plv::json::Result<std::optional<ActivityCustomFieldRef>>
read_activity_custom_field_ref(plv::json::Reader& reader);

// Each activity with all seven keys: an absent field is null, added and removed as received.
void write_activity_list(plv::json::Writer& writer, const std::vector<Activity>& activities);

}  // namespace tessaly::model
