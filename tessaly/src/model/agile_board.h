#pragma once

#include <string>
#include <vector>

#include "tessaly/src/model/record.h"

namespace tessaly::model {

struct AgileBoard {
  std::string id{};
  std::string name{};

  friend bool operator==(const AgileBoard&, const AgileBoard&) = default;
};

template <>
inline constexpr bool is_record<AgileBoard> = true;
extern template struct Codec<AgileBoard>;

[[nodiscard]] plv::json::Result<std::vector<AgileBoard>> read_agile_board_list(
    plv::json::Reader& reader);
void write_agile_board_list(plv::json::Writer& writer, const std::vector<AgileBoard>& boards);

}  // namespace tessaly::model
