#pragma once

#include <curl/curl.h>

namespace plv::http::detail {

// Makes a POST or DELETE go out on a connection opened for it alone and closed after its answer.
// False when libcurl refuses the setting.
//
// A pooled connection may have been closed by the server after its last answer without a
// "Connection: close" (some proxies, and any server at its idle time-out). libcurl checks a
// connection before it reuses it, but the close can land after that check: the request then dies
// without an answer. A GET is simply sent again; a change may not be, as the server cannot be
// told apart from one that acted on it and then failed. A connection opened for the change
// cannot have been closed before the request went out, so such a change neither fails nor goes
// out twice. Closing it afterwards keeps the pool to the connections the reads keep warm.
[[nodiscard]] bool use_own_connection(CURL* easy);

}  // namespace plv::http::detail
