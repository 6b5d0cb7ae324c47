/*
 * Gives Attachment its read table. id must be present and non-null. Every other key may be missing
 * and then keeps its default, but a null in any of them fails the read. The Codec is instantiated
 * here for the extern declaration in attachment.h.
 */
#include "tessaly/src/model/attachment.h"

#include "tessaly/src/model/record_codec.h"

namespace tessaly::model {

template <>
struct detail::RecordTable<Attachment> {
  static constexpr std::string_view NAME = "struct Attachment";
  static constexpr auto FIELDS = std::tuple{
      field("id", &Attachment::id, Missing::Required, Null::Fails),
      field("name", &Attachment::name, Missing::Default, Null::Fails),
      field("url", &Attachment::url, Missing::Default, Null::Fails),
      field("size", &Attachment::size, Missing::Default, Null::Fails),
      field("mimeType", &Attachment::mime_type, Missing::Default, Null::Fails),
      field("created", &Attachment::created, Missing::Default, Null::Fails),
      field("author", &Attachment::author, Missing::Default, Null::Fails),
  };
};

template struct Codec<Attachment>;

}  // namespace tessaly::model
