/*
 * Gives Author its read table: login and fullName may each be missing or null, which leaves an
 * empty text. Its Codec is instantiated here.
 */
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

}  // namespace tessaly::model
