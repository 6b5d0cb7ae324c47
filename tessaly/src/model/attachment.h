/*
 * Declares Attachment as a plain record with defaulted equality, marks it with is_record, and
 * declares its Codec extern so it is built in attachment.cpp.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tessaly/src/model/author.h"
#include "tessaly/src/model/record_io.h"

namespace tessaly::model {

// A file attached to an issue.
struct Attachment {
  std::string id{};
  std::string name{};
  std::string url{};
  std::int64_t size = 0;  // bytes
  std::string mime_type{};
  std::int64_t created = 0;  // time stamp
  // Read with a Null::Fails policy, so this is never left empty because of a null.
  Author author{};

  friend bool operator==(const Attachment&, const Attachment&) = default;
};

template <>
inline constexpr bool is_record<Attachment> = true;
extern template struct Codec<Attachment>;

}  // namespace tessaly::model
