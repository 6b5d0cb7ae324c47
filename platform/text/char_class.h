#pragma once

namespace plv::text {

// True for the characters that a debugging form of a text writes as a \u{...} escape because
// they do not print on their own: combining marks and the other Grapheme_Extend characters,
// and the general categories Cc, Cf, Co, Cn, Zl, Zp and Zs, except the plain space U+0020.
[[nodiscard]] bool is_unprintable(char32_t c);

}  // namespace plv::text
