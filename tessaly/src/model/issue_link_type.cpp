/*
 * Gives IssueLinkType its field table and compiles its Codec in this file.
 */
#include "tessaly/src/model/issue_link_type.h"

#include "tessaly/src/model/record_codec.h"

namespace tessaly::model {

template <>
struct detail::RecordTable<IssueLinkType> {
  static constexpr std::string_view NAME = "struct IssueLinkType";
  // Each key may be missing or null and then takes the member's default. The three optional texts
  // are left out on write when absent, while name and directed are always written.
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

}  // namespace tessaly::model
