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

}  // namespace tessaly::model
