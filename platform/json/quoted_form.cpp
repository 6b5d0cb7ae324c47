#include <charconv>

#include "platform/json/describe.h"
#include "platform/text/char_class.h"
#include "platform/text/utf8.h"

namespace plv::json {

namespace {

void append_code_point_escape(std::string& out, char32_t c) {
  char hex[8];
  const auto [end, error] =
      std::to_chars(std::begin(hex), std::end(hex), static_cast<std::uint32_t>(c), 16);
  (void)error;
  out += "\\u{";
  out.append(hex, end);
  out += '}';
}

}  // namespace

std::string quoted_form(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const text::Utf8Sequence sequence = text::decode_utf8(text.substr(i));
    if (sequence.status != text::Utf8Status::Valid) {
      // Only the reader's own strings come here, and those are UTF-8; anything else is shown
      // as the replacement character rather than passed on broken.
      text::append_utf8(out, U'\uFFFD');
      i += sequence.length;
      continue;
    }
    const char32_t c = sequence.code_point;
    switch (c) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\t': out += "\\t"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\0': out += "\\0"; break;
      default:
        if (text::is_unprintable(c)) {
          append_code_point_escape(out, c);
        } else {
          out.append(text, i, sequence.length);
        }
    }
    i += sequence.length;
  }
  out += '"';
  return out;
}

}  // namespace plv::json
