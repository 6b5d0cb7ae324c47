/*
 * Gives IssueComment its field table and compiles its reader and writer in this file.
 */
#include "tessaly/src/model/issue_comment.h"

#include "tessaly/src/model/record_codec.h"

namespace tessaly::model {

template <>
struct detail::RecordTable<IssueComment> {
  static constexpr std::string_view NAME = "struct IssueComment";
  // Only "id" is required. A null author fails with "invalid type", while null time stamps become
  // absent and a null text becomes empty.
  static constexpr auto FIELDS = std::tuple{
      field("id", &IssueComment::id, Missing::Required, Null::Fails),
      field("created", &IssueComment::created, Missing::Default, Null::Default),
      field("updated", &IssueComment::updated, Missing::Default, Null::Default),
      field("text", &IssueComment::text, Missing::Default, Null::Default),
      field("author", &IssueComment::author, Missing::Default, Null::Fails),
  };
};

template struct Codec<IssueComment>;

}  // namespace tessaly::model
