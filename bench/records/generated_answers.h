#pragma once

#include <cstddef>
#include <string>

namespace tessaly::bench {

// A search answer of `count` issues as the tracker sends it: "$type" members, ids the records
// do not keep, seven custom fields of the usual kinds and, on every third issue, two sprints.
[[nodiscard]] std::string issue_list_answer(std::size_t count);

// A user list answer of `count` users, with members the record does not keep.
[[nodiscard]] std::string user_list_answer(std::size_t count);

}  // namespace tessaly::bench
