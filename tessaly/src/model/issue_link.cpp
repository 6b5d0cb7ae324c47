/*
 * Gives IssueLink its field table and compiles its Codec in this file.
 */
#include "tessaly/src/model/issue_link.h"

#include "tessaly/src/model/record_codec.h"

namespace tessaly::model {

template <>
struct detail::RecordTable<IssueLink> {
  static constexpr std::string_view NAME = "struct IssueLink";
  // Neither key is required, but a null for either one fails.
  static constexpr auto FIELDS = std::tuple{
      field("linkType", &IssueLink::link_type, Missing::Default, Null::Fails),
      field("issues", &IssueLink::issues, Missing::Default, Null::Fails),
  };
};

template struct Codec<IssueLink>;

}  // namespace tessaly::model
