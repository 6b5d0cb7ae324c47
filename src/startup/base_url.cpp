#include "src/startup/base_url.h"

#include <algorithm>
#include <array>

#include "platform/http/shown_url.h"
#include "platform/text/display_text.h"
#include "platform/url/parser.h"

namespace plovane {

namespace {

// libcurl speaks other schemes too, but only these two reach a tracker's REST API.
constexpr std::array<std::string_view, 2> TRACKER_SCHEMES = {"http", "https"};

}  // namespace

std::expected<void, std::string> check_base_url(std::string_view text) {
  const auto parsed = plv::url::parse_absolute(text);
  if (!parsed) return std::unexpected(std::string(plv::url::failure_text(parsed.error())));
  if (std::find(TRACKER_SCHEMES.begin(), TRACKER_SCHEMES.end(), parsed->scheme) ==
      TRACKER_SCHEMES.end()) {
    return std::unexpected("unsupported scheme " + parsed->scheme + "; expected `http` or `https`");
  }
  if (parsed->has_query) return std::unexpected(std::string("a base URL cannot have a query"));
  if (parsed->has_fragment) {
    return std::unexpected(std::string("a base URL cannot have a fragment"));
  }
  return {};
}

std::string shown_base_url(std::string_view text) {
  return plv::text::display_text(plv::http::shown_url(text));
}

}  // namespace plovane
