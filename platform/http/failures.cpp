/*
 * Builds the client's Failure values: a failure before any response has stage NoResponse and
 * status 0, a body failure carries the status that arrived, and a URL goes through shown_url
 * before it enters a description.
 */
#include "platform/http/failures.h"

#include <string>

#include "platform/http/shown_url.h"

namespace plv::http::failures {
namespace {

constexpr std::string_view BODY_FAILED = "error decoding response body";

Failure no_response(std::string description) {
  return Failure{
      .stage = Failure::Stage::NoResponse, .status = 0, .description = std::move(description)};
}

// The result is text + " for url (" + shown_url(url) + ")"; for example, "builder error" becomes
// "builder error for url (…)".
std::string with_url(std::string_view text, std::string_view url) {
  std::string out(text);
  out += " for url (";
  out += shown_url(url);
  out += ')';
  return out;
}

}  // namespace

Failure builder() { return no_response("builder error"); }

Failure builder_for(std::string_view url) { return no_response(with_url("builder error", url)); }

Failure sending(std::string_view url) {
  return no_response(with_url("error sending request", url));
}

Failure no_connection_for_change(std::chrono::milliseconds waited) {
  const auto count = waited.count();
  std::string description = "no connection came free within ";
  // Whole seconds are written in seconds and anything else in milliseconds: 30000 gives "30 s",
  // 1500 gives "1500 ms", and 0 gives "0 s".
  description +=
      count % 1000 == 0 ? std::to_string(count / 1000) + " s" : std::to_string(count) + " ms";
  description += ": the change was not sent";
  return no_response(std::move(description));
}

Failure body(std::uint16_t status) {
  return Failure{
      .stage = Failure::Stage::Body, .status = status, .description = std::string(BODY_FAILED)};
}

Failure body_too_large(std::uint16_t status) {
  std::string description(BODY_FAILED);
  description += ": ";
  // The limit is worded by body_limit, so this failure and the note on a cut error body say the
  // same thing.
  description += body_limit();
  return Failure{.stage = Failure::Stage::Body, .status = status, .description = description};
}

Failure body_out_of_memory(std::uint16_t status) {
  std::string description(BODY_FAILED);
  description += ": out of memory for the body";
  return Failure{.stage = Failure::Stage::Body, .status = status, .description = description};
}

Failure redirect_refused(std::uint16_t status, std::string_view location) {
  std::string description = "redirect not followed (Location: ";
  description += shown_url(location);
  description += "): the change was not sent there";
  return Failure{.stage = Failure::Stage::RefusedRedirect,
                 .status = status,
                 .description = std::move(description)};
}

// The shift by 20 turns the byte limit into whole MiB, rounded down.
std::string body_limit() {
  return "body exceeds the limit of " + std::to_string(MAX_BODY_BYTES >> 20) + " MiB";
}

}  // namespace plv::http::failures
