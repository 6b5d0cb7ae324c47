#pragma once

#include <string>
#include <string_view>

namespace plv::http {

// The URL as logs and error texts show it: the password of its userinfo, when there is one,
// becomes "***" ("https://user:***@host/"); the user name and everything else stay as they are.
// Requests still go out with the URL itself.
[[nodiscard]] std::string shown_url(std::string_view url);

}  // namespace plv::http
