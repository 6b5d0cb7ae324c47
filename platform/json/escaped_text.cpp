/*
 * Converts between plain text and its escaped form. Escaping goes through the writers' own
 * escaper, and recovery goes through the JSON reader by wrapping the bytes in quotes. Comparison
 * with plain text escapes that text first.
 */
#include "platform/json/escaped_text.h"

#include <ostream>

#include "platform/json/reader.h"
#include "platform/json/writer.h"
#include "platform/log/fatal.h"

namespace plv::json {

EscapedText EscapedText::escape(std::string_view text) {
  std::string escaped;
  append_escaped_json(escaped, text);
  return adopt(std::move(escaped));
}

std::string EscapedText::text() const {
  auto read = parse('"' + escaped_ + '"');
  // Adopted bytes are never checked, so escapes that do not parse as a string's content stop the
  // process here.
  if (!read || !read->is_string()) plv::fatal("escaped text: not a string's content");
  return std::move(read->as_string());
}

bool operator==(const EscapedText& escaped, std::string_view text) {
  return escaped == EscapedText::escape(text);
}

std::ostream& operator<<(std::ostream& out, const EscapedText& text) { return out << text.text(); }

}  // namespace plv::json
