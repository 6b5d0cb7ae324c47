#pragma once

#include <string_view>

namespace plv::fuzz {

// Whether some object of a well-formed JSON text names one key twice. Readers of parsed values
// see such an object already merged, so their errors may differ from those read from the text.
// Gives false for a text that does not read.
[[nodiscard]] bool has_duplicate_keys(std::string_view text);

}  // namespace plv::fuzz
