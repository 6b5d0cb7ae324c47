#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaly::client::detail {

// The most of an error body that goes into its error's text. An answer of megabytes is of no use
// to whoever reads the error, and the text of its whole would cost several times its size (in a
// JSON line, a control byte takes six, an invalid one nine).
inline constexpr std::size_t MAX_SHOWN_BODY_BYTES = 64 * 1024;

// An error body as the text of its error: read as UTF-8 (invalid bytes replaced), its first
// MAX_SHOWN_BODY_BYTES cut at a character, then "… ({N} more bytes not shown)" when N bytes of
// the body were left out, and " [cut: body exceeds the limit of 64 MiB]" for one the HTTP client
// cut at its size limit (a character split by that cut is left out too).
[[nodiscard]] std::string shown_error_body(std::string_view body, bool cut_at_limit);

}  // namespace tessaly::client::detail
