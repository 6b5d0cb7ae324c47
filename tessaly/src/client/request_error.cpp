/*
 * Builds the display text of a RequestError, and passes every error's URL through
 * plv::http::shown_url as it is stored. Each kind is rendered by one Display overload, most of
 * them through joined(), which puts the pieces together as "{lead}{url}: {detail}". to_string()
 * then appends at most one clause for a change that may have been made, and an accepted 2xx status
 * wins over an unanswered send. change_probably_made() builds the accepted clause, and it is
 * declared for use outside this file too.
 */
#include "tessaly/src/client/request_error.h"

#include <string_view>
#include <utility>

#include "platform/http/shown_url.h"

namespace tessaly::client {
namespace {

std::string joined(std::string_view lead, std::string_view url, std::string_view detail) {
  std::string out;
  // The 2 covers the ": " placed between URL and detail, so the string is allocated once.
  out.reserve(lead.size() + url.size() + 2 + detail.size());
  out += lead;
  out += url;
  out += ": ";
  out += detail;
  return out;
}

struct Display {
  std::string operator()(const RequestError::Status& e) const {
    std::string lead = "HTTP ";
    lead += std::to_string(e.status);
    lead += " from ";
    return joined(lead, e.url, e.body);
  }
  std::string operator()(const RequestError::Decode& e) const {
    return joined("decode response from ", e.url, e.source.to_string());
  }
  std::string operator()(const RequestError::SendFailed& e) const {
    return joined("transport error to ", e.url, e.source.description);
  }
  std::string operator()(const RequestError::EndlessPaging& e) const {
    using Reason = RequestError::EndlessPaging::Reason;
    // RepeatedPage gets a fixed sentence. Any other reason reports the page count: with pages 50,
    // the text reads "the list did not end within 50 pages".
    std::string detail = e.reason == Reason::RepeatedPage
                             ? std::string("the tracker answered the same page again")
                             : "the list did not end within " + std::to_string(e.pages) + " pages";
    return joined("paging stopped at ", e.url, detail);
  }
  std::string operator()(const RequestError::NotFromApi& e) const {
    using Reason = RequestError::NotFromApi::Reason;
    std::string text = "the answer from ";
    text += e.url;
    text += " did not come from the tracker's API (HTTP ";
    text += std::to_string(e.status);
    text += e.reason == Reason::HtmlPage ? ", Content-Type text/html" : ", a body that is not JSON";
    text += "), so the change was probably not made";
    return text;
  }
};

// Every error is built through here, so none can carry a password on to a text.
template <class Error>
Error with_shown_url(Error error) {
  error.url = plv::http::shown_url(error.url);
  return error;
}

}  // namespace

RequestError::RequestError(Status error) : kind_(with_shown_url(std::move(error))) {}
RequestError::RequestError(Decode error) : kind_(with_shown_url(std::move(error))) {}
RequestError::RequestError(SendFailed error) : kind_(with_shown_url(std::move(error))) {}
RequestError::RequestError(EndlessPaging error) : kind_(with_shown_url(std::move(error))) {}
RequestError::RequestError(NotFromApi error) : kind_(with_shown_url(std::move(error))) {}

const std::string& RequestError::url() const {
  return std::visit([](const auto& e) -> const std::string& { return e.url; }, kind_);
}

std::string RequestError::to_string() const {
  std::string text = std::visit(Display{}, kind_);
  // Only one clause is ever added, and 0 means no 2xx head came. An accepted_status_ of 201 yields
  // "; the tracker answered 201, so the change was probably made: check before repeating it".
  if (accepted_status_ != 0) {
    text += change_probably_made("the tracker answered " + std::to_string(accepted_status_));
  } else if (sent_unanswered_) {
    text +=
        "; the whole request was sent and no answer came, so the change may have been made: check "
        "before repeating it";
  }
  return text;
}

std::string change_probably_made(std::string_view known) {
  std::string clause = "; ";
  clause += known;
  clause += ", so the change was probably made: check before repeating it";
  return clause;
}

}  // namespace tessaly::client
