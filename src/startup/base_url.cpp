#include "src/startup/base_url.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/http/origin.h"
#include "platform/http/shown_url.h"
#include "platform/text/display_text.h"
#include "platform/url/host.h"
#include "platform/url/parser.h"

namespace plovane {

namespace {

struct TrackerScheme {
  std::string_view name;
  std::uint16_t default_port;
};

// libcurl speaks other schemes too, but only these two reach a tracker's REST API.
constexpr std::array<TrackerScheme, 2> TRACKER_SCHEMES = {{{"http", 80}, {"https", 443}}};

// A path every request's path begins with: the request URLs are the base URL without its
// trailing '/' and such a path, and libcurl is handed those.
constexpr std::string_view REQUEST_PATH = "/api/";

constexpr std::string_view PERCENT_ENCODE_HINT =
    ", so requests would not go where it points; percent-encode any `@`, `:`, `/` or `\\` in its "
    "user name or password";

std::string request_url_of(std::string_view base_url) {
  while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
  std::string url(base_url);
  url += REQUEST_PATH;
  return url;
}

// The scheme, host and port that the checked reading gives must be the ones libcurl sends the
// requests, and with them the token, to. The two readers part on texts such as
// "http://h:1\@other/" (a '\' ends the authority for one and not the other) or "http:h" (no
// slashes), and libcurl refuses controls that the check skips. libcurl's host is compared in
// the form the check gives a host (letter case, percent-encoding, IPv4 spellings and
// international names settled), read by the same host parser.
std::expected<void, std::string> check_request_origin(std::string_view text,
                                                      const plv::url::UrlParts& parsed,
                                                      const TrackerScheme& scheme) {
  const auto sent = plv::http::request_origin(request_url_of(text));
  if (!sent) return std::unexpected("the HTTP client cannot read it: " + sent.error());
  std::string_view differs;
  if (sent->scheme != parsed.scheme) {
    differs = "scheme";
  } else if (!parsed.host || plv::url::parse_host(sent->host, false) != *parsed.host) {
    differs = "host";
  } else if (sent->port != parsed.port.value_or(scheme.default_port)) {
    differs = "port";
  }
  if (differs.empty()) return {};
  return std::unexpected("the HTTP client reads another " + std::string(differs) + " in it" +
                         std::string(PERCENT_ENCODE_HINT));
}

}  // namespace

std::expected<void, std::string> check_base_url(std::string_view text) {
  const auto parsed = plv::url::parse_absolute(text);
  if (!parsed) return std::unexpected(std::string(plv::url::failure_text(parsed.error())));
  const auto scheme = std::find_if(
      TRACKER_SCHEMES.begin(), TRACKER_SCHEMES.end(),
      [&](const TrackerScheme& candidate) { return candidate.name == parsed->scheme; });
  if (scheme == TRACKER_SCHEMES.end()) {
    return std::unexpected("unsupported scheme " + parsed->scheme + "; expected `http` or `https`");
  }
  if (parsed->has_query) return std::unexpected(std::string("a base URL cannot have a query"));
  if (parsed->has_fragment) {
    return std::unexpected(std::string("a base URL cannot have a fragment"));
  }
  return check_request_origin(text, *parsed, *scheme);
}

std::string shown_base_url(std::string_view text) {
  return plv::text::display_text(plv::http::shown_configured_url(text));
}

}  // namespace plovane
