#include "tessaly/src/model/author.h"

#include "tessaly/src/model/record_codec.h"

namespace tessaly::model {

template <>
struct detail::RecordTable<Author> {
  static constexpr std::string_view NAME = "struct Author";
  static constexpr auto FIELDS = std::tuple{
      field("login", &Author::login, Missing::Default, Null::Default),
      field("fullName", &Author::full_name, Missing::Default, Null::Default),
  };
};

template struct Codec<Author>;

plv::json::Result<Author> read_author(plv::json::Reader& reader) {
  return Codec<Author>::read(reader);
}

void write_author(plv::json::Writer& writer, const Author& author) {
  Codec<Author>::write(writer, author);
}

}  // namespace tessaly::model
