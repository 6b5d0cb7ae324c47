#pragma once

#include <string>

#include "tessaly/src/model/record_io.h"

namespace tessaly::model {

// The person who wrote or did something; missing, it is an author with empty texts.
struct Author {
  std::string login{};
  std::string full_name{};

  friend bool operator==(const Author&, const Author&) = default;
};

template <>
inline constexpr bool is_record<Author> = true;
extern template struct Codec<Author>;

}  // namespace tessaly::model
