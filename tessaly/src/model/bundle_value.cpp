/*
 * Gives BundleValue its read table. name and description may be missing or null, leaving empty
 * texts. isResolved may be missing, leaving false, but not null. The Codec is instantiated here.
 */
#include "tessaly/src/model/bundle_value.h"

#include "tessaly/src/model/record_codec.h"

namespace tessaly::model {

template <>
struct detail::RecordTable<BundleValue> {
  static constexpr std::string_view NAME = "struct BundleValue";
  static constexpr auto FIELDS = std::tuple{
      field("name", &BundleValue::name, Missing::Default, Null::Default),
      field("description", &BundleValue::description, Missing::Default, Null::Default),
      field("isResolved", &BundleValue::is_resolved, Missing::Default, Null::Fails),
  };
};

template struct Codec<BundleValue>;

}  // namespace tessaly::model
