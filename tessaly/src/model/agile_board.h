/*
 * Declares AgileBoard, a board's id and name, marks it as a record and declares its Codec extern.
 */
#pragma once

#include <string>
#include <vector>

#include "tessaly/src/model/record_io.h"

namespace tessaly::model {

struct AgileBoard {
  std::string id{};
  std::string name{};

  friend bool operator==(const AgileBoard&, const AgileBoard&) = default;
};

template <>
inline constexpr bool is_record<AgileBoard> = true;
extern template struct Codec<AgileBoard>;

}  // namespace tessaly::model
