/*
 * Gives the custom-field records their read tables. A CustomField needs a present, non-null name,
 * and its value may be missing or null. CustomFieldsOnly reads only the customFields list, which
 * may be missing, leaving it empty, but not null. Both Codecs are instantiated here.
 */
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

}  // namespace tessaly::model
