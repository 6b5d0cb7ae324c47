#include "platform/http/shown_url.h"

#include <algorithm>
#include <cctype>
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

// The password as a URL parser would find it, placed in the text as given.
std::optional<Password> password_as_parsed(std::string_view url) {
  const ParsedBytes parsed = parsed_bytes(url);
  // A text that only reads as a URL once its scheme is taken for a user name ("user:pw@host",
  // the scheme left out) holds a password too.
  auto password = password_after_scheme(parsed.bytes);
  if (!password) password = password_in_authority(parsed.bytes, 0);
  if (!password) return std::nullopt;
  return Password{.colon = parsed.origin[password->colon], .at = parsed.origin[password->at]};
}

// Whether the ':' at `colon` ends a scheme: a word of scheme characters that starts with a
// letter and stands at the start or after a character no scheme or authority holds (a quote, a
// '<', the '=' of a pasted "NAME=value"), then "/" or "\". A "name:" after a slash, as in
// "https//admin:pw@h", is a user name, not a scheme.
bool ends_a_scheme(std::string_view text, std::size_t colon) {
  if (colon + 1 >= text.size() || (text[colon + 1] != '/' && text[colon + 1] != '\\')) {
    return false;
  }
  std::size_t start = colon;
  while (start > 0 && is_scheme_char(text[start - 1])) --start;
  if (start == colon || !std::isalpha(static_cast<unsigned char>(text[start]))) return false;
  return start == 0 || std::string_view("/\\:@%").find(text[start - 1]) == std::string_view::npos;
}

// What may be a "name:secret@" in a text that is perhaps no URL at all: from the first ':'
// that does not end a scheme to the last '@'. A password may hold any character, '/', '#', '?'
// and '@' included, so nothing between the two is taken for the end of it. When no other ':'
// follows a scheme's, there is no password after "scheme://"; after any other run of slashes
// ("admin:/pw@host") the scheme's ':' may be the password's.
std::optional<Password> password_in_any_text(std::string_view text) {
  const std::size_t at = text.rfind('@');
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon > at) return std::nullopt;
  if (!ends_a_scheme(text, colon)) return Password{.colon = colon, .at = at};
  const std::size_t authority = text.find_first_not_of("/\\", colon + 1);
  const std::size_t next = text.find(':', authority);
  if (next < at) return Password{.colon = next, .at = at};
  if (text.substr(colon, authority - colon) == "://") return std::nullopt;
  return Password{.colon = colon, .at = at};
}

std::string hidden(std::string_view url, std::optional<Password> password) {
  if (!password) return std::string(url);
  std::string shown;
  shown.reserve(url.size());
  shown += url.substr(0, password->colon + 1);
  shown += HIDDEN;
  shown += url.substr(password->at);
  return shown;
}

}  // namespace

std::string shown_url(std::string_view url) {
  // No '@', no userinfo under any reading: the common case costs one scan.
  if (url.find('@') == std::string_view::npos) return std::string(url);
  return hidden(url, password_as_parsed(url));
}

std::string shown_configured_url(std::string_view text) {
  if (text.find('@') == std::string_view::npos) return std::string(text);
  auto password = password_as_parsed(text);
  const auto anywhere = password_in_any_text(text);
  // Both readings hidden at once: one span from the first ':' to the last '@' of either.
  if (!password) {
    password = anywhere;
  } else if (anywhere) {
    password = Password{.colon = std::min(password->colon, anywhere->colon),
                        .at = std::max(password->at, anywhere->at)};
  }
  return hidden(text, password);
}

}  // namespace plv::http
