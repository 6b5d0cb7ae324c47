#include "tessaly/src/model/custom_field.h"

#include "tessaly/src/model/record_codec.h"

namespace tessaly::model {

template <>
struct detail::RecordTable<CustomField> {
  static constexpr std::string_view NAME = "struct CustomField";
  static constexpr auto FIELDS = std::tuple{
      field("name", &CustomField::name, Missing::Required, Null::Fails),
      field("value", &CustomField::value, Missing::Default, Null::Default),
  };
};

template <>
struct detail::RecordTable<CustomFieldsOnly> {
  static constexpr std::string_view NAME = "struct CustomFieldsOnly";
  static constexpr auto FIELDS = std::tuple{
      field("customFields", &CustomFieldsOnly::custom_fields, Missing::Default, Null::Fails),
  };
};

template struct Codec<CustomField>;
template struct Codec<CustomFieldsOnly>;

plv::json::Result<std::vector<CustomField>> read_custom_field_list(plv::json::Reader& reader) {
  return Codec<CustomField>::read_list(reader);
}

plv::json::Result<std::vector<CustomField>> read_custom_field_list_from_value(
    const plv::json::Value& value) {
  return Codec<CustomField>::read_list(value);
}

plv::json::Result<CustomFieldsOnly> read_custom_fields_only(plv::json::Reader& reader) {
  return Codec<CustomFieldsOnly>::read(reader);
}

void write_custom_field_list(plv::json::Writer& writer, const std::vector<CustomField>& fields) {
  Codec<CustomField>::write_list(writer, fields);
}

}  // namespace tessaly::model
