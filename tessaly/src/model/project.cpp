/*
 * Gives Project its field table and compiles its Codec in this file.
 */
#include "tessaly/src/model/project.h"

#include "tessaly/src/model/record_codec.h"

namespace tessaly::model {

template <>
struct detail::RecordTable<Project> {
  static constexpr std::string_view NAME = "struct Project";
  // id and shortName must both be present and non-null, and a null archived fails. A null leader
  // becomes absent and is written back as null, because no write rule is set.
  static constexpr auto FIELDS = std::tuple{
      field("id", &Project::id, Missing::Required, Null::Fails),
      field("shortName", &Project::short_name, Missing::Required, Null::Fails),
      field("name", &Project::name, Missing::Default, Null::Default),
      field("description", &Project::description, Missing::Default, Null::Default),
      field("archived", &Project::archived, Missing::Default, Null::Fails),
      field("leader", &Project::leader, Missing::Default, Null::Default),
  };
};

template struct Codec<Project>;

}  // namespace tessaly::model
