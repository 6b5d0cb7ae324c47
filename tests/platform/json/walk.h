#pragma once

#include "platform/json/reader.h"

namespace plv::json::test_support {

// Reads one value through the cursor calls only, the way a typed reader walks a text
// (peek, read_*, begin_*/next_*/end_*), building the same tree as read_value.
[[nodiscard]] Result<Value> walk_value(Reader& reader);

// A whole text read by walk_value, then finish().
[[nodiscard]] Result<Value> walk_text(std::string_view text);

// A whole text passed over by skip_value, then finish().
[[nodiscard]] Result<void> skip_text(std::string_view text);

}  // namespace plv::json::test_support
