/*
 * Declares the comment record, whose Codec is compiled in issue_comment.cpp.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tessaly/src/model/author.h"
#include "tessaly/src/model/record_io.h"

namespace tessaly::model {

// One comment of an issue.
struct IssueComment {
  std::string id{};
  std::optional<std::int64_t> created{};  // time stamps
  std::optional<std::int64_t> updated{};
  std::string text{};
  // This is not optional, so a missing "author" key leaves the default Author but a null one fails
  // the read.
  Author author{};

  friend bool operator==(const IssueComment&, const IssueComment&) = default;
};

template <>
inline constexpr bool is_record<IssueComment> = true;
extern template struct Codec<IssueComment>;

}  // namespace tessaly::model
