#include "platform/http/prepare.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "platform/http/failures.h"

namespace plv::http {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

// Tab is the one control character a header value may hold.
bool fits_header_value(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
  });
}

CurlText get_part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return nullptr;
  return CurlText(text);
}

}  // namespace

std::expected<std::string, Failure> prepare_url(const Request& request) {
  const std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return std::unexpected(failures::builder());
  // Unknown schemes are parsed so that they can be refused by name below; no scheme is guessed.
  // The path goes out as it was joined: removing "." and ".." segments here would aim the
  // request at another resource than the one its parts name.
  if (curl_url_set(url.get(), CURLUPART_URL, request.url.c_str(),
                   CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS) != CURLUE_OK) {
    return std::unexpected(failures::builder());
  }
  if (!fits_header_value(request.token)) return std::unexpected(failures::builder());

  const CurlText full = get_part(url.get(), CURLUPART_URL);
  if (!full) return std::unexpected(failures::builder());
  std::string serialised(full.get());

  const CurlText scheme = get_part(url.get(), CURLUPART_SCHEME);
  const std::string_view scheme_text = scheme ? std::string_view(scheme.get()) : "";
  const CurlText host = get_part(url.get(), CURLUPART_HOST);
  if ((scheme_text != "http" && scheme_text != "https") || !host || *host.get() == '\0') {
    return std::unexpected(failures::builder_for(serialised));
  }
  return serialised;
}

}  // namespace plv::http
