#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessaly/src/model/record.h"
#include "tessaly/src/model/user.h"

namespace tessaly::model {

struct Project {
  std::string id{};
  std::string short_name{};
  std::string name{};
  std::string description{};
  bool archived = false;
  std::optional<User> leader{};

  friend bool operator==(const Project&, const Project&) = default;
};

template <>
inline constexpr bool is_record<Project> = true;
extern template struct Codec<Project>;

[[nodiscard]] plv::json::Result<std::vector<Project>> read_project_list(plv::json::Reader& reader);
// All six keys; an absent leader is null.
void write_project(plv::json::Writer& writer, const Project& project);
void write_project_list(plv::json::Writer& writer, const std::vector<Project>& projects);

}  // namespace tessaly::model
