/*
 * Declares the project record, whose Codec is compiled in project.cpp.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessaly/src/model/record_io.h"
#include "tessaly/src/model/user.h"

namespace tessaly::model {

struct Project {
  std::string id{};
  std::string short_name{};
  std::string name{};
  std::string description{};
  bool archived = false;
  // Absent both when the key is missing and when it is null. The writer writes it as null, since
  // its rule is Always.
  std::optional<User> leader{};

  friend bool operator==(const Project&, const Project&) = default;
};

template <>
inline constexpr bool is_record<Project> = true;
extern template struct Codec<Project>;

}  // namespace tessaly::model
