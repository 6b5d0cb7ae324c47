#include "tessaly/src/model/sprint.h"

#include "tessaly/src/model/record_codec.h"

namespace tessaly::model {

template <>
struct detail::RecordTable<Sprint> {
  static constexpr std::string_view NAME = "struct Sprint";
  static constexpr auto FIELDS = std::tuple{
      field("id", &Sprint::id, Missing::Required, Null::Fails),
      field("name", &Sprint::name, Missing::Required, Null::Fails),
      field("isCurrent", &Sprint::is_current, Missing::Default, Null::Fails),
      field("start", &Sprint::start, Missing::Default, Null::Default),
      field("finish", &Sprint::finish, Missing::Default, Null::Default),
      field("archived", &Sprint::archived, Missing::Default, Null::Fails),
  };
};

template struct Codec<Sprint>;

static_assert(detail::FIELD_COUNT<Sprint> == static_cast<std::size_t>(SprintField::Archived) + 1);

std::optional<SprintField> match_sprint_field(std::string_view key) {
  const auto index = detail::match_field<Sprint>(key);
  if (!index) return std::nullopt;
  return static_cast<SprintField>(*index);
}

plv::json::Result<std::vector<Sprint>> read_sprint_list(plv::json::Reader& reader) {
  return Codec<Sprint>::read_list(reader);
}

plv::json::Result<std::vector<Sprint>> read_sprint_list_from_value(const plv::json::Value& value) {
  return Codec<Sprint>::read_list(value);
}

void write_sprint_list(plv::json::Writer& writer, const std::vector<Sprint>& sprints) {
  Codec<Sprint>::write_list(writer, sprints);
}

}  // namespace tessaly::model
