#include "tessaly/src/model/issue_link_type.h"

#include "tessaly/src/model/record_codec.h"

namespace tessaly::model {

template <>
struct detail::RecordTable<IssueLinkType> {
  static constexpr std::string_view NAME = "struct IssueLinkType";
  static constexpr auto FIELDS = std::tuple{
      field("name", &IssueLinkType::name, Missing::Default, Null::Default),
      field("localizedName", &IssueLinkType::localized_name, Missing::Default, Null::Default,
            Write::UnlessAbsent),
      field("sourceToTarget", &IssueLinkType::source_to_target, Missing::Default, Null::Default,
            Write::UnlessAbsent),
      field("targetToSource", &IssueLinkType::target_to_source, Missing::Default, Null::Default,
            Write::UnlessAbsent),
      field("directed", &IssueLinkType::directed, Missing::Default, Null::Default),
  };
};

template struct Codec<IssueLinkType>;

static_assert(detail::FIELD_COUNT<IssueLinkType> ==
              static_cast<std::size_t>(IssueLinkTypeField::Directed) + 1);

std::optional<IssueLinkTypeField> match_issue_link_type_field(std::string_view key) {
  const auto index = detail::match_field<IssueLinkType>(key);
  if (!index) return std::nullopt;
  return static_cast<IssueLinkTypeField>(*index);
}

plv::json::Result<IssueLinkType> read_issue_link_type_from_value(const plv::json::Value& value) {
  return Codec<IssueLinkType>::read(value);
}

plv::json::Result<std::vector<IssueLinkType>> read_issue_link_type_list(plv::json::Reader& reader) {
  return Codec<IssueLinkType>::read_list(reader);
}

void write_issue_link_type(plv::json::Writer& writer, const IssueLinkType& type) {
  Codec<IssueLinkType>::write(writer, type);
}

void write_issue_link_type_list(plv::json::Writer& writer,
                                const std::vector<IssueLinkType>& types) {
  Codec<IssueLinkType>::write_list(writer, types);
}

}  // namespace tessaly::model
