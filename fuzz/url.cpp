// Checks the input as a base URL. check() and parse_absolute() must agree and never crash; a
// refusal names one of the parser's reasons; an accepted URL with a host, written back from its
// parts, parses to the same parts (serialised hosts and ports are already in canonical form).
// And the two clean-ups that come before parsing must not change the outcome when done by hand
// first: dropping controls and spaces at both ends, and dropping tabs and newlines anywhere.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "fuzz/support/check.h"
#include "fuzz/support/entry_point.h"
#include "platform/url/failure.h"
#include "platform/url/parser.h"
#include "platform/url/url_check.h"

namespace {

using plv::fuzz::fail;
using plv::fuzz::require;
namespace url = plv::url;

// What checking an absolute URL can say; the two reasons that need a base URL or a host setter
// cannot come from it.
constexpr std::array<std::string_view, 8> CHECK_MESSAGES = {
    "empty host",
    "invalid international domain name",
    "invalid port number",
    "invalid IPv4 address",
    "invalid IPv6 address",
    "invalid domain character",
    "relative URL without a base",
    "URLs more than 4 GB are not supported",
};

bool is_scheme(std::string_view scheme) {
  if (scheme.empty()) return false;
  const auto lower_alpha = [](char c) { return c >= 'a' && c <= 'z'; };
  if (!lower_alpha(scheme.front())) return false;
  return std::all_of(scheme.begin(), scheme.end(), [&](char c) {
    return lower_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  });
}

std::string describe(const url::UrlParts& parts) {
  std::string text = parts.scheme + " host=" + (parts.host ? "\"" + *parts.host + "\"" : "none");
  text += " port=" + (parts.port ? std::to_string(*parts.port) : std::string("none"));
  return text;
}

void check_parts(std::string_view input, const url::UrlParts& parts) {
  if (!is_scheme(parts.scheme)) fail("scheme not in canonical form: " + parts.scheme);
  require(!parts.port || parts.host, "a port without a host");
  if (!parts.host) return;
  if (parts.host->find_first_of("/?#\\") != std::string::npos)
    fail("serialised host holds a delimiter: " + *parts.host);

  std::string rebuilt = parts.scheme + "://" + *parts.host;
  // Appended, not ":" + text: g++ 12 warns falsely (-Wrestrict) on the inlined insert.
  if (parts.port) rebuilt.append(":").append(std::to_string(*parts.port));
  rebuilt += "/";
  auto again = url::parse_absolute(rebuilt);
  if (!again.has_value())
    fail("\"" + rebuilt + "\" (rebuilt from \"" + std::string(input) +
         "\") does not parse: " + (again ? "" : std::string(url::failure_text(again.error()))));
  if (!(again->scheme == parts.scheme && again->host == parts.host && again->port == parts.port))
    fail("\"" + rebuilt + "\" parses to " + describe(*again) + ", not " + describe(parts));
}

bool same_outcome(const std::expected<url::UrlParts, url::Failure>& a,
                  const std::expected<url::UrlParts, url::Failure>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return a.error() == b.error();
  return a->scheme == b->scheme && a->host == b->host && a->port == b->port;
}

std::string_view trim_controls_and_spaces(std::string_view text) {
  const auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && is_c0_or_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_c0_or_space(text.back())) text.remove_suffix(1);
  return text;
}

std::string without_tabs_and_newlines(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') kept += c;
  }
  return kept;
}

void check_clean_ups(std::string_view text,
                     const std::expected<url::UrlParts, url::Failure>& parsed) {
  require(same_outcome(url::parse_absolute(trim_controls_and_spaces(text)), parsed),
          "trimming controls and spaces first changes the outcome");
  require(same_outcome(url::parse_absolute(without_tabs_and_newlines(text)), parsed),
          "dropping tabs and newlines first changes the outcome");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = plv::fuzz::as_text(data, size);
  const auto checked = url::check(text);
  const auto parsed = url::parse_absolute(text);
  require(checked.has_value() == parsed.has_value(), "check and parse_absolute disagree");
  check_clean_ups(text, parsed);
  if (parsed) {
    check_parts(text, *parsed);
    return 0;
  }
  const std::string_view reason = url::failure_text(parsed.error());
  if (checked.error() != reason)
    fail("check says \"" + checked.error() + "\", parse says \"" + std::string(reason) + "\"");
  if (std::find(CHECK_MESSAGES.begin(), CHECK_MESSAGES.end(), reason) == CHECK_MESSAGES.end())
    fail("unexpected reason: " + std::string(reason));
  return 0;
}
