/*
 * Declares the records of one issue's change history as plain structs with defaulted equality,
 * marks each as a record through is_record, and declares their Codecs extern so they are built
 * only in activity.cpp. Activity nests an Author, an ActivityCategory and an optional
 * ActivityField, which may in turn name a custom field.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/value.h"
#include "tessaly/src/model/author.h"
#include "tessaly/src/model/record_io.h"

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
  // Stays 0 when the key is absent; a null fails the read instead.
  std::int64_t timestamp = 0;
  Author author{};
  ActivityCategory category{};
  // Empty when the key is missing or null.
  std::optional<ActivityField> field{};
  // Kept as plv::json::Value, so the defaulted equality compares the JSON as it was received.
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

}  // namespace tessaly::model
