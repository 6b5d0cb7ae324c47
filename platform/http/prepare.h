#pragma once

#include <expected>
#include <string>

#include "platform/http/request.h"

namespace plv::http {

// Checks a request before anything is sent and gives its URL as libcurl's URL parser
// re-serialises it, "." and ".." segments kept (the form libcurl is handed and failure texts
// show, with any password hidden). Fails with a builder
// failure when the URL does not parse, the token holds a control character other than tab (it
// would let a header be injected), or the URL has no host or a scheme other than http/https.
[[nodiscard]] std::expected<std::string, Failure> prepare_url(const Request& request);

}  // namespace plv::http
