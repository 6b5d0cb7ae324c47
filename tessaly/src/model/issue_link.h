#pragma once

#include <vector>

#include "tessaly/src/model/issue.h"
#include "tessaly/src/model/issue_link_type.h"
#include "tessaly/src/model/record_io.h"

namespace tessaly::model {

// The links of one kind from an issue to other issues. Read from a parsed value, one element
// of the tracker's links array at a time, so that a bad element can be skipped on its own.
struct IssueLink {
  IssueLinkType link_type{};
  std::vector<Issue> issues{};

  friend bool operator==(const IssueLink&, const IssueLink&) = default;
};

template <>
inline constexpr bool is_record<IssueLink> = true;
extern template struct Codec<IssueLink>;

}  // namespace tessaly::model
