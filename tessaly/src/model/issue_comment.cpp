#include "tessaly/src/model/issue_comment.h"

#include "tessaly/src/model/record_codec.h"

namespace tessaly::model {

template <>
struct detail::RecordTable<IssueComment> {
  static constexpr std::string_view NAME = "struct IssueComment";
  static constexpr auto FIELDS = std::tuple{
      field("id", &IssueComment::id, Missing::Required, Null::Fails),
      field("created", &IssueComment::created, Missing::Default, Null::Default),
      field("updated", &IssueComment::updated, Missing::Default, Null::Default),
      field("text", &IssueComment::text, Missing::Default, Null::Default),
      field("author", &IssueComment::author, Missing::Default, Null::Fails),
  };
};

template struct Codec<IssueComment>;

plv::json::Result<std::vector<IssueComment>> read_comment_list(plv::json::Reader& reader) {
  return Codec<IssueComment>::read_list(reader);
}

void write_comment_list(plv::json::Writer& writer, const std::vector<IssueComment>& comments) {
  Codec<IssueComment>::write_list(writer, comments);
}

}  // namespace tessaly::model
