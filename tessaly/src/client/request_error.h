#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/http/request.h"
#include "platform/json/error.h"

namespace tessaly::client {

// The error of one HTTP exchange with the tracker. Every kind keeps the request URL as it was
// formed, not normalised, but with any password of its userinfo hidden (plv::http::shown_url),
// and its display text is what the user finally reads.
class RequestError {
 public:
  // The tracker answered with a status outside 200 to 299; `body` is the answer as text, its
  // start only when it is long (detail::shown_error_body).
  struct Status {
    std::uint16_t status = 0;
    std::string url;
    std::string body;
  };
  // A 2xx body did not read as the expected record.
  struct Decode {
    std::string url;
    plv::json::ReadError source;
  };
  // No usable response: not formed, not sent, no head in time, or a 2xx body that broke off.
  struct SendFailed {
    std::string url;
    plv::http::Failure source;
  };
  // A paged list that would never end: the page at `url` repeated the bytes of the page before
  // it (a tracker or proxy that ignores $skip), or it was the last one allowed and still full.
  struct EndlessPaging {
    enum class Reason : std::uint8_t { RepeatedPage, TooManyPages };
    std::string url;
    Reason reason = Reason::RepeatedPage;
    std::size_t pages = 0;  // pages read, this one included
  };
  // A change's 2xx answer that the tracker's API does not give: an HTML page, or a body that is
  // not JSON, as a gateway or sign-in page in front of the tracker answers. The change most
  // likely never reached the tracker.
  struct NotFromApi {
    enum class Reason : std::uint8_t { HtmlPage, NotJson };
    std::uint16_t status = 0;
    std::string url;
    Reason reason = Reason::HtmlPage;
  };
  using Kind = std::variant<Status, Decode, SendFailed, EndlessPaging, NotFromApi>;

  RequestError(Status error);
  RequestError(Decode error);
  RequestError(SendFailed error);
  RequestError(EndlessPaging error);
  RequestError(NotFromApi error);

  // Marks the error of a change whose answer carried this 2xx status: the tracker has most
  // likely carried the change out, and the text says so, so that nobody repeats it blindly.
  [[nodiscard]] RequestError accepted_with(std::uint16_t status) && {
    accepted_status_ = status;
    return std::move(*this);
  }
  // Marks the error of a change whose whole request went out and that got no answer: the
  // tracker may have carried it out, and the text says so.
  [[nodiscard]] RequestError sent_unanswered() && {
    sent_unanswered_ = true;
    return std::move(*this);
  }

  [[nodiscard]] const Kind& kind() const { return kind_; }
  [[nodiscard]] const std::string& url() const;
  // The 2xx status of a change that failed afterwards; 0 for every other error.
  [[nodiscard]] std::uint16_t accepted_status() const { return accepted_status_; }
  // Whether a change went out whole and got no answer.
  [[nodiscard]] bool was_sent_unanswered() const { return sent_unanswered_; }
  // "HTTP {} from {}: {}", "decode response from {}: {}", "transport error to {}: {}",
  // "paging stopped at {}: {}" or "the answer from {} did not come from the tracker's API (...)",
  // then for an accepted or unanswered change the clause that says it may have been made.
  [[nodiscard]] std::string to_string() const;

 private:
  Kind kind_;
  std::uint16_t accepted_status_ = 0;
  bool sent_unanswered_ = false;
};

// The end of the error of a change that the tracker probably carried out, after what shows it
// ("the tracker answered 201"): "; {known}, so the change was probably made: check before
// repeating it".
[[nodiscard]] std::string change_probably_made(std::string_view known);

}  // namespace tessaly::client
