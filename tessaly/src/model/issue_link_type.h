#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/src/model/record_io.h"

namespace tessaly::model {

// A kind of link between issues. It reads the same from the link-type list and from inside a
// link: a null name is empty, a null text absent, a null `directed` false.
struct IssueLinkType {
  std::string name{};
  std::optional<std::string> localized_name{};
  std::optional<std::string> source_to_target{};
  std::optional<std::string> target_to_source{};
  bool directed = false;

  friend bool operator==(const IssueLinkType&, const IssueLinkType&) = default;
};

template <>
inline constexpr bool is_record<IssueLinkType> = true;
extern template struct Codec<IssueLinkType>;

}  // namespace tessaly::model
