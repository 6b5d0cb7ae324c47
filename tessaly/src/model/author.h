#pragma once

#include <string>

#include "tessaly/src/model/record.h"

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

[[nodiscard]] plv::json::Result<Author> read_author(plv::json::Reader& reader);
void write_author(plv::json::Writer& writer, const Author& author);

}  // namespace tessaly::model
