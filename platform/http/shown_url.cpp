#include "platform/http/shown_url.h"

#include <algorithm>

namespace plv::http {
namespace {

bool is_scheme_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

constexpr std::string_view HIDDEN = "***";

}  // namespace

std::string shown_url(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::string(url);
  for (std::size_t i = 0; i < colon; ++i) {
    if (!is_scheme_char(url[i])) return std::string(url);
  }
  // URL parsers differ on how many slashes (or backslashes) may follow the scheme, so the
  // authority is taken to start after any run of them, and to end where any of them could end it.
  const std::size_t authority = url.find_first_not_of("/\\", colon + 1);
  if (authority == std::string_view::npos) return std::string(url);
  const std::size_t authority_end = std::min(url.find_first_of("/\\?#", authority), url.size());
  const std::string_view authority_text = url.substr(authority, authority_end - authority);
  // Parsers also differ on which '@' ends the userinfo: everything from the first ':' to the last
  // '@' is hidden, which covers the password under either reading.
  const std::size_t at = authority_text.rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  const std::size_t password = authority_text.find(':');
  if (password == std::string_view::npos || password > at) return std::string(url);

  std::string shown;
  shown.reserve(url.size());
  shown += url.substr(0, authority + password + 1);
  shown += HIDDEN;
  shown += url.substr(authority + at);
  return shown;
}

}  // namespace plv::http
