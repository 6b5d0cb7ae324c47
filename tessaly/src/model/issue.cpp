/*
 * Gives Issue its field table and compiles its reader and writer in this file, where issue.h
 * declares them extern.
 */
#include "tessaly/src/model/issue.h"

#include "tessaly/src/model/record_codec.h"

namespace tessaly::model {

template <>
struct detail::RecordTable<Issue> {
  static constexpr std::string_view NAME = "struct Issue";
  // Only idReadable must be present, and a null there fails. Null customFields or sprints fail
  // too. On write, resolved is left out when absent and sprints when empty.
  static constexpr auto FIELDS = std::tuple{
      field("idReadable", &Issue::id_readable, Missing::Required, Null::Fails),
      field("summary", &Issue::summary, Missing::Default, Null::Default),
      field("description", &Issue::description, Missing::Default, Null::Default),
      field("resolved", &Issue::resolved, Missing::Default, Null::Default, Write::UnlessAbsent),
      field("customFields", &Issue::custom_fields, Missing::Default, Null::Fails),
      field("sprints", &Issue::sprints, Missing::Default, Null::Fails, Write::UnlessEmpty),
  };
};

// This comes after the table specialisation because Codec's members look up RecordTable<Issue>
// when they are instantiated.
template struct Codec<Issue>;

}  // namespace tessaly::model
