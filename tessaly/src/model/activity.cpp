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

template struct Codec<ActivityCategory>;
template struct Codec<ActivityCustomFieldRef>;
template struct Codec<ActivityField>;
template struct Codec<Activity>;

plv::json::Result<std::vector<Activity>> read_activity_list(plv::json::Reader& reader) {
  return Codec<Activity>::read_list(reader);
}

plv::json::Result<ActivityCategory> read_activity_category(plv::json::Reader& reader) {
  return Codec<ActivityCategory>::read(reader);
}

plv::json::Result<std::optional<ActivityField>> read_activity_field(plv::json::Reader& reader) {
  return detail::read_optional<ActivityField>(reader);
}

plv::json::Result<std::optional<ActivityCustomFieldRef>> read_activity_custom_field_ref(
    plv::json::Reader& reader) {
  return detail::read_optional<ActivityCustomFieldRef>(reader);
}

void write_activity_list(plv::json::Writer& writer, const std::vector<Activity>& activities) {
  Codec<Activity>::write_list(writer, activities);
}

}  // namespace tessaly::model
