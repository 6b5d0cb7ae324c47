#pragma once

#include <string>
#include <string_view>

namespace plv::http {

// The URL as logs and error texts show it: the password of its userinfo, when there is one,
// becomes "***" ("https://user:***@host/"); the user name and everything else stay as they are.
// The userinfo is looked for as a URL parser would find it (controls and spaces before the
// scheme, tabs and line ends anywhere, are skipped), whether or not the text is a valid URL, and
// also in a text whose scheme is missing ("user:pw@host" shows as "user:***@host"). Requests
// still go out with the URL itself.
[[nodiscard]] std::string shown_url(std::string_view url);

// A URL as a person typed or pasted it into a setting, which may not parse, or may parse
// differently for two parsers: everything that may be a password is hidden. Beside what
// shown_url hides, that is everything from the first ':' that does not end a scheme to the last
// '@', wherever the host would be: "http://admin:pa/ss@host" shows as "http://admin:***@host",
// "https//admin:pw@host" as "https//admin:***@host", and so do the same in quotes or angle
// brackets, or after "NAME=".
[[nodiscard]] std::string shown_configured_url(std::string_view text);

}  // namespace plv::http
