#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tessaly/src/model/author.h"
#include "tessaly/src/model/record_io.h"

namespace tessaly::model {

// The length of a work item.
struct WorkDuration {
  std::int64_t minutes = 0;
  std::string presentation{};

  friend bool operator==(const WorkDuration&, const WorkDuration&) = default;
};

// One time-tracking entry, as read for the issue detail.
struct WorkItem {
  std::int64_t date = 0;  // time stamp
  WorkDuration duration{};
  Author author{};
  std::string text{};

  friend bool operator==(const WorkItem&, const WorkItem&) = default;
};

// One time-tracking entry with its id, as read for the work-item list; the two requests ask
// for different fields.
struct WorkItemFull {
  std::string id{};
  std::int64_t date = 0;
  WorkDuration duration{};
  Author author{};
  std::string text{};

  friend bool operator==(const WorkItemFull&, const WorkItemFull&) = default;
};

template <>
inline constexpr bool is_record<WorkDuration> = true;
template <>
inline constexpr bool is_record<WorkItem> = true;
template <>
inline constexpr bool is_record<WorkItemFull> = true;
extern template struct Codec<WorkDuration>;
extern template struct Codec<WorkItem>;
extern template struct Codec<WorkItemFull>;

}  // namespace tessaly::model
