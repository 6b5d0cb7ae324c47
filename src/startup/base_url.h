#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace plovane {

// Whether a configured base URL can reach the tracker: an absolute URL, http or https, with no
// query and no fragment (request paths are appended to it, and would land in either), whose
// scheme, host and port libcurl reads in the request URLs as this check does. The error is the
// cause to report: the URL parser's message, libcurl's, or why the URL cannot serve as a base.
[[nodiscard]] std::expected<void, std::string> check_base_url(std::string_view text);

// A configured base URL as start-up errors show it, valid or not: anything that may be its
// password hidden (plv::http::shown_configured_url) and the characters that could act on a
// terminal escaped, as in the log.
[[nodiscard]] std::string shown_base_url(std::string_view text);

}  // namespace plovane
