/*
 * Gives AgileBoard its read table, in which id and name must both be present and non-null, and
 * instantiates its Codec for the header's extern declaration.
 */
#include "tessaly/src/model/agile_board.h"

#include "tessaly/src/model/record_codec.h"

namespace tessaly::model {

template <>
struct detail::RecordTable<AgileBoard> {
  static constexpr std::string_view NAME = "struct AgileBoard";
  static constexpr auto FIELDS = std::tuple{
      field("id", &AgileBoard::id, Missing::Required, Null::Fails),
      field("name", &AgileBoard::name, Missing::Required, Null::Fails),
  };
};

template struct Codec<AgileBoard>;

}  // namespace tessaly::model
