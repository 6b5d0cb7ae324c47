#include "platform/http/shown_url.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace plv::http {
namespace {

bool is_scheme_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

constexpr std::string_view HIDDEN = "***";

// A password's place in a text: it starts after the ':' at `colon` and ends at the '@' at `at`.
struct Password {
  std::size_t colon;
  std::size_t at;
};

// The password of an authority that starts at `start` of `url`.
std::optional<Password> password_in_authority(std::string_view url, std::size_t start) {
  // URL parsers differ on where an authority ends (a backslash ends it for some schemes only),
  // so it is taken to end wherever any of them could end it.
  const std::size_t end = std::min(url.find_first_of("/\\?#", start), url.size());
  const std::string_view authority = url.substr(start, end - start);
  // Parsers also differ on which '@' ends the userinfo: everything from the first ':' to the
  // last '@' is hidden, which covers the password under either reading.
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t colon = authority.find(':');
  if (colon == std::string_view::npos || colon > at) return std::nullopt;
  return Password{.colon = start + colon, .at = start + at};
}

// The password of "scheme:" and an authority behind any run of slashes or backslashes (parsers
// differ on how many may follow the scheme, none included: "http:u:p@h" has one).
std::optional<Password> password_after_scheme(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  if (!std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), is_scheme_char)) {
    return std::nullopt;
  }
  const std::size_t authority = url.find_first_not_of("/\\", colon + 1);
  if (authority == std::string_view::npos) return std::nullopt;
  return password_in_authority(url, authority);
}

// The bytes a URL parser reads: the controls and spaces that lead the text are dropped, and so
// are tabs and line ends anywhere. `origin` gives the place of each in the text as given.
struct ParsedBytes {
  std::string bytes;
  std::vector<std::size_t> origin;
};

ParsedBytes parsed_bytes(std::string_view url) {
  ParsedBytes parsed;
  std::size_t i = 0;
  while (i < url.size() && static_cast<unsigned char>(url[i]) <= 0x20) ++i;
  for (; i < url.size(); ++i) {
    if (url[i] == '\t' || url[i] == '\n' || url[i] == '\r') continue;
    parsed.bytes += url[i];
    parsed.origin.push_back(i);
  }
  return parsed;
}

}  // namespace

std::string shown_url(std::string_view url) {
  // No '@', no userinfo under any reading: the common case costs one scan.
  if (url.find('@') == std::string_view::npos) return std::string(url);
  const ParsedBytes parsed = parsed_bytes(url);
  // A text that only reads as a URL once its scheme is taken for a user name ("user:pw@host",
  // the scheme left out) holds a password too.
  auto password = password_after_scheme(parsed.bytes);
  if (!password) password = password_in_authority(parsed.bytes, 0);
  if (!password) return std::string(url);

  const std::size_t hidden_from = parsed.origin[password->colon] + 1;
  const std::size_t hidden_to = parsed.origin[password->at];
  std::string shown;
  shown.reserve(url.size());
  shown += url.substr(0, hidden_from);
  shown += HIDDEN;
  shown += url.substr(hidden_to);
  return shown;
}

}  // namespace plv::http
