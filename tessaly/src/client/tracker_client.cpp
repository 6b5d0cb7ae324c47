/*
 * Builds the shared TrackerClient. create makes the one HTTP client and stops the program if that
 * fails, the constructor strips the base URL's trailing slashes, and url_for joins the stored base
 * with request paths.
 */
#include "tessaly/src/client/tracker_client.h"

#include <utility>

#include "platform/http/client.h"
#include "platform/log/fatal.h"

namespace tessaly::client {
namespace {

// Paths all begin with '/', so a base URL configured with or without a final '/' must give the
// same request URLs.
std::string without_trailing_slashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

std::shared_ptr<const TrackerClient> TrackerClient::create(std::string base_url,
                                                           std::string token) {
  auto http = plv::http::Client::create(plv::http::Options{});
  // plv::fatal ends the program here, so create never returns a client without a working HTTP
  // client.
  if (!http) plv::fatal("the HTTP client cannot be initialised: " + http.error());
  return std::make_shared<const TrackerClient>(std::move(base_url), std::move(token),
                                               std::move(*http));
}

TrackerClient::TrackerClient(std::string base_url, std::string token,
                             std::shared_ptr<plv::http::Client> http)
    : base_url_(without_trailing_slashes(std::move(base_url))),
      token_(std::move(token)),
      http_(std::move(http)) {}

// Plain joining, with no encoding or slash handling. For example, base "host/yt/" is stored as
// "host/yt", and the path "/api/issues" then gives "host/yt/api/issues".
std::string TrackerClient::url_for(std::string_view path) const {
  std::string url;
  url.reserve(base_url_.size() + path.size());
  url += base_url_;
  url += path;
  return url;
}

}  // namespace tessaly::client
