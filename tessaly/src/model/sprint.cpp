#include "tessaly/src/model/sprint.h"

#include "tessaly/src/model/record_codec.h"

namespace tessaly::model {

template <>
struct detail::RecordTable<Sprint> {
  static constexpr std::string_view NAME = "struct Sprint";
  static constexpr auto FIELDS = std::tuple{
      field("id", &Sprint::id, Missing::Required, Null::Fails),
      field("name", &Sprint::name, Missing::Required, Null::Fails),
      field("isCurrent", &Sprint::is_current, Missing::Default, Null::Fails),
      field("start", &Sprint::start, Missing::Default, Null::Default),
      field("finish", &Sprint::finish, Missing::Default, Null::Default),
      field("archived", &Sprint::archived, Missing::Default, Null::Fails),
  };
};

template struct Codec<Sprint>;

}  // namespace tessaly::model
