#pragma once

#include <string>
#include <vector>

#include "tessaly/src/model/record.h"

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

[[nodiscard]] plv::json::Result<User> read_user(plv::json::Reader& reader);
[[nodiscard]] plv::json::Result<std::vector<User>> read_user_list(plv::json::Reader& reader);
void write_user(plv::json::Writer& writer, const User& user);
void write_user_list(plv::json::Writer& writer, const std::vector<User>& users);

}  // namespace tessaly::model
