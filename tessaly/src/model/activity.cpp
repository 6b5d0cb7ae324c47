/*
 * Gives each activity record its read table, pairing every JSON key with the member it fills and
 * with a policy for a missing key and one for a null value. The Codecs are explicitly instantiated
 * here to match the extern declarations in activity.h.
 */
#include "tessaly/src/model/activity.h"

#include "tessaly/src/model/record_codec.h"

namespace tessaly::model {

template <>
struct detail::RecordTable<ActivityCategory> {
  static constexpr std::string_view NAME = "struct ActivityCategory";
  static constexpr auto FIELDS = std::tuple{
      field("id", &ActivityCategory::id, Missing::Default, Null::Default),
  };
};

template <>
struct detail::RecordTable<ActivityCustomFieldRef> {
  static constexpr std::string_view NAME = "struct ActivityCustomFieldRef";
  static constexpr auto FIELDS = std::tuple{
      field("name", &ActivityCustomFieldRef::name, Missing::Default, Null::Default),
  };
};

template <>
struct detail::RecordTable<ActivityField> {
  static constexpr std::string_view NAME = "struct ActivityField";
  static constexpr auto FIELDS = std::tuple{
      field("name", &ActivityField::name, Missing::Default, Null::Default),
      field("customField", &ActivityField::custom_field, Missing::Default, Null::Default),
  };
};

template <>
struct detail::RecordTable<Activity> {
  static constexpr std::string_view NAME = "struct Activity";
  // Only id must be present. timestamp, author and category may be missing but not null. field,
  // added and removed accept null as well and then keep their defaults.
  static constexpr auto FIELDS = std::tuple{
      field("id", &Activity::id, Missing::Required, Null::Fails),
      field("timestamp", &Activity::timestamp, Missing::Default, Null::Fails),
      field("author", &Activity::author, Missing::Default, Null::Fails),
      field("category", &Activity::category, Missing::Default, Null::Fails),
      field("field", &Activity::field, Missing::Default, Null::Default),
      field("added", &Activity::added, Missing::Default, Null::Default),
      field("removed", &Activity::removed, Missing::Default, Null::Default),
  };
};

// Explicit instantiation definitions for the header's extern templates, so files that include
// activity.h do not instantiate these Codecs themselves.
template struct Codec<ActivityCategory>;
template struct Codec<ActivityCustomFieldRef>;
template struct Codec<ActivityField>;
template struct Codec<Activity>;

}  // namespace tessaly::model
