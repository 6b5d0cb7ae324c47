#pragma once

#include <cstdint>
#include <string_view>

namespace plv::url {

// Why a text is not an absolute URL, in the kinds the parser tells apart.
enum class Failure : std::uint8_t {
  EmptyHost,
  InvalidInternationalDomainName,
  InvalidPortNumber,
  InvalidIpv4Address,
  InvalidIpv6Address,
  InvalidDomainCharacter,
  RelativeUrlWithoutBase,
  // The next two belong to parsing against a base URL and to setting a host; a check of an
  // absolute URL never yields them, but they are part of the parser's vocabulary.
  RelativeUrlWithCannotBeABaseBase,
  CannotBeABaseUrlHasNoHost,
  UrlTooLong,
};

// The message shown to a user for each kind, e.g. "empty host".
[[nodiscard]] std::string_view failure_text(Failure failure);

}  // namespace plv::url
