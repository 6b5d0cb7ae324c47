/*
 * Reads URLs with libcurl's URL API under one fixed set of flags, to resolve redirect targets, to
 * compare origins, and to find the scheme, host and port a request goes to. Each call parses into
 * a fresh handle that is freed when it leaves scope. Each part's text, which libcurl allocates, is
 * copied into a std::string and then freed.
 */
#include "platform/http/origin.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <memory>

namespace plv::http {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

struct CurlTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

// The same flags the request URL was checked with, so that both sides parse alike.
constexpr unsigned int PARSE_FLAGS = CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS;

// Null when no handle could be made or the URL does not parse; the std::string copy gives libcurl
// the NUL-terminated text it needs.
UrlHandle parsed(std::string_view url) {
  UrlHandle handle(curl_url());
  const std::string text(url);
  if (!handle ||
      curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), PARSE_FLAGS) != CURLUE_OK) {
    return nullptr;
  }
  return handle;
}

// Null when libcurl cannot give the part. Otherwise its text is copied, and the guard frees
// libcurl's allocation.
std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned int flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, flags) != CURLUE_OK) return std::nullopt;
  const std::unique_ptr<char, CurlTextDeleter> owned(text);
  return std::string(text);
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Passing both ranges to std::equal also compares lengths, so "Example.com" matches "example.COM"
// but "a" never matches "ab". The letter folding is ASCII-only and does not depend on the locale.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return lower(x) == lower(y); });
}

struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
};

std::optional<Origin> origin_of(std::string_view url) {
  const UrlHandle handle = parsed(url);
  if (!handle) return std::nullopt;
  auto scheme = part(handle.get(), CURLUPART_SCHEME);
  auto host = part(handle.get(), CURLUPART_HOST);
  auto port = part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port) return std::nullopt;
  return Origin{std::move(*scheme), std::move(*host), std::move(*port)};
}

}  // namespace

std::optional<std::string> resolve_location(std::string_view current, std::string_view location) {
  const UrlHandle handle = parsed(current);
  if (!handle) return std::nullopt;
  // Setting a reference on a handle that holds a URL resolves it against that URL.
  const std::string reference(location);
  if (curl_url_set(handle.get(), CURLUPART_URL, reference.c_str(), PARSE_FLAGS) != CURLUE_OK) {
    return std::nullopt;
  }
  return part(handle.get(), CURLUPART_URL);
}

std::expected<RequestOrigin, std::string> request_origin(std::string_view url) {
  UrlHandle handle(curl_url());
  if (!handle) return std::unexpected(std::string(curl_url_strerror(CURLUE_OUT_OF_MEMORY)));
  const std::string text(url);
  const CURLUcode code = curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), PARSE_FLAGS);
  if (code != CURLUE_OK) return std::unexpected(std::string(curl_url_strerror(code)));
  auto scheme = part(handle.get(), CURLUPART_SCHEME);
  auto host = part(handle.get(), CURLUPART_HOST);
  // An empty host counts as missing and gets libcurl's no-host message.
  if (!scheme || !host || host->empty()) {
    return std::unexpected(std::string(curl_url_strerror(CURLUE_NO_HOST)));
  }
  // libcurl has read the port as a decimal number of at most 65535 already.
  const auto port = part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  std::uint16_t number = 0;
  // from_chars into a uint16_t fails on anything that is not a decimal from 0 to 65535; such a
  // port gets libcurl's no-port message.
  if (!port ||
      std::from_chars(port->data(), port->data() + port->size(), number).ec != std::errc{}) {
    return std::unexpected(std::string(curl_url_strerror(CURLUE_NO_PORT)));
  }
  return RequestOrigin{.scheme = std::move(*scheme), .host = std::move(*host), .port = number};
}

// Ports compare as text after their defaults are filled in, while schemes and hosts compare in any
// letter case.
bool same_origin(std::string_view a, std::string_view b) {
  const auto first = origin_of(a);
  const auto second = origin_of(b);
  return first && second && equal_ignoring_case(first->scheme, second->scheme) &&
         equal_ignoring_case(first->host, second->host) && first->port == second->port;
}

}  // namespace plv::http
