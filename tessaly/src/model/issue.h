#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/src/model/custom_field.h"
#include "tessaly/src/model/record.h"
#include "tessaly/src/model/sprint.h"

namespace tessaly::model {

// An issue of the tracker. `sprints` is filled only when the tracker sends them.
struct Issue {
  std::string id_readable{};
  std::string summary{};
  std::string description{};
  std::optional<std::int64_t> resolved{};  // time stamp
  std::vector<CustomField> custom_fields{};
  std::vector<Sprint> sprints{};

  friend bool operator==(const Issue&, const Issue&) = default;
};

template <>
inline constexpr bool is_record<Issue> = true;
extern template struct Codec<Issue>;

enum class IssueField : std::uint8_t {
  IdReadable,
  Summary,
  Description,
  Resolved,
  CustomFields,
  Sprints
};

// The field a key of an issue object names (the whole key, byte for byte), or nullopt.
[[nodiscard]] std::optional<IssueField> match_issue_field(std::string_view key);

[[nodiscard]] plv::json::Result<Issue> read_issue(plv::json::Reader& reader);
[[nodiscard]] plv::json::Result<Issue> read_issue_from_value(const plv::json::Value& value);
[[nodiscard]] plv::json::Result<std::vector<Issue>> read_issue_list(plv::json::Reader& reader);
[[nodiscard]] plv::json::Result<std::vector<Issue>> read_issue_list_from_value(
    const plv::json::Value& value);

// idReadable, summary and description always; resolved only when present; customFields always;
// sprints only when there is at least one.
void write_issue(plv::json::Writer& writer, const Issue& issue);
void write_issue_list(plv::json::Writer& writer, const std::vector<Issue>& issues);

}  // namespace tessaly::model
