#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/src/model/record.h"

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

enum class IssueLinkTypeField : std::uint8_t {
  Name,
  LocalizedName,
  SourceToTarget,
  TargetToSource,
  Directed
};

// The field a key of a link-type object names (the whole key, byte for byte), or nullopt.
[[nodiscard]] std::optional<IssueLinkTypeField> match_issue_link_type_field(std::string_view key);

[[nodiscard]] plv::json::Result<IssueLinkType> read_issue_link_type_from_value(
    const plv::json::Value& value);
[[nodiscard]] plv::json::Result<std::vector<IssueLinkType>> read_issue_link_type_list(
    plv::json::Reader& reader);

// name; then localizedName, sourceToTarget and targetToSource, each only when present; then
// directed.
void write_issue_link_type(plv::json::Writer& writer, const IssueLinkType& type);
void write_issue_link_type_list(plv::json::Writer& writer, const std::vector<IssueLinkType>& types);

}  // namespace tessaly::model
