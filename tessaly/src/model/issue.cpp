#include "tessaly/src/model/issue.h"

#include "tessaly/src/model/record_codec.h"

namespace tessaly::model {

template <>
struct detail::RecordTable<Issue> {
  static constexpr std::string_view NAME = "struct Issue";
  static constexpr auto FIELDS = std::tuple{
      field("idReadable", &Issue::id_readable, Missing::Required, Null::Fails),
      field("summary", &Issue::summary, Missing::Default, Null::Default),
      field("description", &Issue::description, Missing::Default, Null::Default),
      field("resolved", &Issue::resolved, Missing::Default, Null::Default, Write::UnlessAbsent),
      field("customFields", &Issue::custom_fields, Missing::Default, Null::Fails),
      field("sprints", &Issue::sprints, Missing::Default, Null::Fails, Write::UnlessEmpty),
  };
};

template struct Codec<Issue>;

static_assert(detail::FIELD_COUNT<Issue> == static_cast<std::size_t>(IssueField::Sprints) + 1);

std::optional<IssueField> match_issue_field(std::string_view key) {
  const auto index = detail::match_field<Issue>(key);
  if (!index) return std::nullopt;
  return static_cast<IssueField>(*index);
}

plv::json::Result<Issue> read_issue(plv::json::Reader& reader) {
  return Codec<Issue>::read(reader);
}

plv::json::Result<Issue> read_issue_from_value(const plv::json::Value& value) {
  return Codec<Issue>::read(value);
}

plv::json::Result<std::vector<Issue>> read_issue_list(plv::json::Reader& reader) {
  return Codec<Issue>::read_list(reader);
}

plv::json::Result<std::vector<Issue>> read_issue_list_from_value(const plv::json::Value& value) {
  return Codec<Issue>::read_list(value);
}

void write_issue(plv::json::Writer& writer, const Issue& issue) {
  Codec<Issue>::write(writer, issue);
}

void write_issue_list(plv::json::Writer& writer, const std::vector<Issue>& issues) {
  Codec<Issue>::write_list(writer, issues);
}

}  // namespace tessaly::model
