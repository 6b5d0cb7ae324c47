/*
 * Reduces a full parse of an absolute URL to success or the user-facing message saying why it
 * failed.
 */
#include "platform/url/url_check.h"

#include "platform/url/parser.h"

namespace plv::url {

std::expected<void, std::string> check(std::string_view text) {
  const auto parsed = parse_absolute(text);
  if (!parsed) return std::unexpected(std::string(failure_text(parsed.error())));
  return {};
}

}  // namespace plv::url
