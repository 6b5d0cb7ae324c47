#include "platform/json/describe.h"
#include "platform/text/quoted.h"

namespace plv::json {

std::string quoted_form(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  // Only the reader's own strings come here, and those are UTF-8; anything else is shown as
  // the replacement character rather than passed on broken.
  text::append_quoted(out, text, {.invalid = text::InvalidUtf8::Replace});
  return out;
}

}  // namespace plv::json
