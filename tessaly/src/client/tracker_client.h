#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace plv::http {
class Client;
}

namespace tessaly::client {

// The one handle through which every request reaches the tracker: the base URL without its
// trailing '/', the token (kept in memory only, never logged or shown) and the process's one
// HTTP client with its connection pool. Built once, shared, never changed.
class TrackerClient {
 public:
  // Fatal stop when the HTTP client cannot be built.
  [[nodiscard]] static std::shared_ptr<const TrackerClient> create(std::string base_url,
                                                                   std::string token);

  TrackerClient(std::string base_url, std::string token, std::shared_ptr<plv::http::Client> http);

  [[nodiscard]] const std::string& base_url() const { return base_url_; }
  [[nodiscard]] const std::string& token() const { return token_; }
  [[nodiscard]] plv::http::Client& http() const { return *http_; }
  // base_url followed directly by path (which begins with "/api/").
  [[nodiscard]] std::string url_for(std::string_view path) const;

 private:
  std::string base_url_;
  std::string token_;
  std::shared_ptr<plv::http::Client> http_;  // thread-safe; the one mutable thing
};

// Percent-encodes every byte but A-Z a-z 0-9 - . _ ~ as %XX with upper-case hex digits; a text
// that is exactly "." or ".." has its dots encoded too, so that it is never a dot segment.
[[nodiscard]] std::string encode_path_segment(std::string_view text);

}  // namespace tessaly::client
