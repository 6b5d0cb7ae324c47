#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/http/request.h"

// The client's fixed failure descriptions, made in one place. A URL in them is shown with its
// password hidden (shown_url).
namespace plv::http::failures {

// The URL did not parse, or the token cannot stand in a header value.
[[nodiscard]] Failure builder();
// The URL parsed but names no host or a scheme other than http and https.
[[nodiscard]] Failure builder_for(std::string_view url);
// No response head arrived whole: refused, reset, name resolution, TLS, deadline, closed early.
[[nodiscard]] Failure sending(std::string_view url);
// The final head (status) arrived; its body did not.
[[nodiscard]] Failure body(std::uint16_t status);
// A POST or DELETE waited `waited` for a connection and got none: it was not sent.
[[nodiscard]] Failure no_connection_for_change(std::chrono::milliseconds waited);
// A 2xx body grew past MAX_BODY_BYTES; reading stopped there.
[[nodiscard]] Failure body_too_large(std::uint16_t status);
// A body that memory could not be found for.
[[nodiscard]] Failure body_out_of_memory(std::uint16_t status);
// A POST or DELETE was redirected to `location` (resolved, where it resolves): not followed.
[[nodiscard]] Failure redirect_refused(std::uint16_t status, std::string_view location);

// What a body past MAX_BODY_BYTES is told by, in a failure and in the note on an error body cut
// to that size.
[[nodiscard]] std::string body_limit();

}  // namespace plv::http::failures
