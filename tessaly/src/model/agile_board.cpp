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

plv::json::Result<std::vector<AgileBoard>> read_agile_board_list(plv::json::Reader& reader) {
  return Codec<AgileBoard>::read_list(reader);
}

void write_agile_board_list(plv::json::Writer& writer, const std::vector<AgileBoard>& boards) {
  Codec<AgileBoard>::write_list(writer, boards);
}

}  // namespace tessaly::model
