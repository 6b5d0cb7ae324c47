#include "platform/http/failures.h"

#include <string>

namespace plv::http::failures {
namespace {

Failure no_response(std::string description) {
  return Failure{
      .stage = Failure::Stage::NoResponse, .status = 0, .description = std::move(description)};
}

std::string with_url(std::string_view text, std::string_view url) {
  std::string out(text);
  out += " for url (";
  out += url;
  out += ')';
  return out;
}

}  // namespace

Failure builder() { return no_response("builder error"); }

Failure builder_for(std::string_view url) { return no_response(with_url("builder error", url)); }

Failure sending(std::string_view url) {
  return no_response(with_url("error sending request", url));
}

Failure body(std::uint16_t status) {
  return Failure{.stage = Failure::Stage::Body,
                 .status = status,
                 .description = "error decoding response body"};
}

}  // namespace plv::http::failures
