/*
 * Gives the user-facing message for each Failure by using the enumerator's value as an index into
 * a fixed table whose order matches the enumeration.
 */
#include "platform/url/failure.h"

#include <array>
#include <cstddef>

namespace plv::url {

namespace {

// Indexed by Failure; the order must follow the enumeration.
constexpr std::array<std::string_view, 10> FAILURE_TEXTS = {
    "empty host",
    "invalid international domain name",
    "invalid port number",
    "invalid IPv4 address",
    "invalid IPv6 address",
    "invalid domain character",
    "relative URL without a base",
    "relative URL with a cannot-be-a-base base",
    "a cannot-be-a-base URL doesn\u2019t have a host to set",
    "URLs more than 4 GB are not supported",
};

// Adding an enumerator before UrlTooLong without adding its text shifts UrlTooLong's value and
// stops the build here.
static_assert(static_cast<std::size_t>(Failure::UrlTooLong) + 1 == FAILURE_TEXTS.size());

}  // namespace

std::string_view failure_text(Failure failure) {
  return FAILURE_TEXTS[static_cast<std::size_t>(failure)];
}

}  // namespace plv::url
