#include "tessaly/src/model/user.h"

#include "tessaly/src/model/record_codec.h"

namespace tessaly::model {

template <>
struct detail::RecordTable<User> {
  static constexpr std::string_view NAME = "struct User";
  static constexpr auto FIELDS = std::tuple{
      field("id", &User::id, Missing::Default, Null::Default),
      field("login", &User::login, Missing::Default, Null::Default),
      field("fullName", &User::full_name, Missing::Default, Null::Default),
      field("email", &User::email, Missing::Default, Null::Default),
      field("banned", &User::banned, Missing::Default, Null::Fails),
  };
};

template struct Codec<User>;

plv::json::Result<User> read_user(plv::json::Reader& reader) { return Codec<User>::read(reader); }

plv::json::Result<std::vector<User>> read_user_list(plv::json::Reader& reader) {
  return Codec<User>::read_list(reader);
}

void write_user(plv::json::Writer& writer, const User& user) { Codec<User>::write(writer, user); }

void write_user_list(plv::json::Writer& writer, const std::vector<User>& users) {
  Codec<User>::write_list(writer, users);
}

}  // namespace tessaly::model
