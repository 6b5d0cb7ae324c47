#pragma once

#include <string>
#include <vector>

#include "tessaly/src/model/record_io.h"

namespace tessaly::model {

// An account of the tracker.
struct User {
  std::string id{};
  std::string login{};
  std::string full_name{};
  std::string email{};
  bool banned = false;

  friend bool operator==(const User&, const User&) = default;
};

template <>
inline constexpr bool is_record<User> = true;
extern template struct Codec<User>;

}  // namespace tessaly::model
