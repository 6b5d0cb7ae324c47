#pragma once

#include <string>
#include <string_view>

namespace plv::text {

// A text from outside (a tracker's id, a configured URL) made safe to write on a line of its
// own, appended to out: written as it is, except the characters that could act on a terminal or
// split the line. LF and CR become \n and \r, NUL \0, every other control character (C0 but the
// tab, DEL, C1) \u{hex}, and each byte that is not part of a UTF-8 sequence \xHH.
void append_display_text(std::string& out, std::string_view text);

[[nodiscard]] std::string display_text(std::string_view text);

}  // namespace plv::text
