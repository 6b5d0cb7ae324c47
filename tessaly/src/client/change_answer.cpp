#include "tessaly/src/client/change_answer.h"

#include <optional>
#include <utility>

#include "platform/json/reader.h"
#include "tessaly/src/client/settle.h"

namespace tessaly::client::detail {
namespace {

using Reason = RequestError::NotFromApi::Reason;

bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }

bool is_json_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_blank(std::string_view body) {
  for (const char c : body) {
    if (!is_json_white_space(c)) return false;
  }
  return true;
}

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower_ascii(text[i]) != lower[i]) return false;
  }
  return true;
}

// The media type of a Content-Type value: before its parameters, without the blanks around it.
std::string_view media_type(std::string_view content_type) {
  content_type = content_type.substr(0, content_type.find(';'));
  const std::size_t first = content_type.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = content_type.find_last_not_of(" \t");
  return content_type.substr(first, last - first + 1);
}

bool is_html(std::string_view content_type) {
  const std::string_view type = media_type(content_type);
  return equals_ignoring_case(type, "text/html") ||
         equals_ignoring_case(type, "application/xhtml+xml");
}

bool is_one_json_value(std::string_view body) {
  plv::json::Reader reader(body);
  return reader.skip_value().has_value() && reader.finish().has_value();
}

// Why a 2xx body is none the tracker's API gives; nothing when it may be the tracker's. The API
// answers a change with JSON, or with nothing at all (a DELETE's empty 200).
std::optional<Reason> not_from_api(std::string_view content_type, std::string_view body) {
  if (is_blank(body)) return std::nullopt;
  if (is_html(content_type)) return Reason::HtmlPage;
  if (!is_one_json_value(body)) return Reason::NotJson;
  return std::nullopt;
}

}  // namespace

std::expected<ChangeAnswer, RequestError> settle_change(std::string_view url,
                                                        plv::http::Outcome outcome) {
  // The status of the final head, when one arrived (0 when none did), and what it was served as.
  std::uint16_t status = 0;
  std::string content_type;
  bool sent_unanswered = false;
  if (outcome) {
    status = outcome->status;
    content_type = std::move(outcome->content_type);
  } else if (outcome.error().stage == plv::http::Failure::Stage::Body) {
    status = outcome.error().status;
  } else {
    sent_unanswered = outcome.error().stage == plv::http::Failure::Stage::NoResponse &&
                      outcome.error().request_sent;
  }
  Settled settled = settle(url, std::move(outcome));
  if (!settled.result) {
    RequestError error = std::move(settled.result).error();
    if (is_success(status)) return std::unexpected(std::move(error).accepted_with(status));
    if (sent_unanswered) return std::unexpected(std::move(error).sent_unanswered());
    return std::unexpected(std::move(error));
  }
  if (const auto reason = not_from_api(content_type, *settled.result)) {
    return std::unexpected(
        RequestError::NotFromApi{.status = status, .url = std::string(url), .reason = *reason});
  }
  return ChangeAnswer{.status = status, .body = std::move(*settled.result)};
}

}  // namespace tessaly::client::detail
