#include "platform/http/transfer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <string_view>
#include <utility>

#include "platform/http/failures.h"
#include "platform/http/origin.h"
#include "platform/http/own_connection.h"

namespace plv::http::detail {
namespace {

constexpr long MAX_REDIRECTS = 10;

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != prefix[i]) return false;
  }
  return true;
}

std::uint16_t response_code(CURL* easy) {
  long code = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
  return (code > 0 && code <= 0xffff) ? static_cast<std::uint16_t>(code) : 0;
}

bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }
bool is_redirect(std::uint16_t status) { return status >= 300 && status <= 399; }

// The Content-Type of the last head that arrived; empty when it had none.
std::string content_type_of(CURL* easy) {
  const char* type = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type) != CURLE_OK || type == nullptr) {
    return {};
  }
  return type;
}

// The value of a "Name: value" line, without the white space and line end around it.
std::string_view header_value(std::string_view line) {
  line.remove_prefix(std::min(line.find(':') + 1, line.size()));
  constexpr std::string_view AROUND = " \t\r\n";
  const std::size_t first = line.find_first_not_of(AROUND);
  if (first == std::string_view::npos) return {};
  const std::size_t last = line.find_last_not_of(AROUND);
  return line.substr(first, last - first + 1);
}

std::optional<std::size_t> parse_length(std::string_view text) {
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return length;
}

}  // namespace

Transfer::Transfer(std::string url, std::string body)
    : url_(std::move(url)), request_body_(std::move(body)) {}

Transfer::~Transfer() = default;

std::unique_ptr<Transfer> Transfer::make(const Request& request, std::string url) {
  std::string body = request.method == Method::Post ? request.body : std::string();
  std::unique_ptr<Transfer> transfer(new Transfer(std::move(url), std::move(body)));
  if (!transfer->configure(request)) return nullptr;
  return transfer;
}

bool Transfer::configure(const Request& request) {
  easy_.reset(curl_easy_init());
  if (!easy_) return false;
  CURL* easy = easy_.get();

  // Only these headers are ours. An empty "Expect:" stops libcurl's 100-continue round trip on
  // larger bodies, and our Accept and Content-Type replace libcurl's defaults; libcurl adds no
  // User-Agent or Accept-Encoding unless asked to.
  std::string authorization = "Authorization: Bearer ";
  authorization += request.token;
  curl_slist* list = curl_slist_append(nullptr, authorization.c_str());
  headers_.reset(list);
  list = list ? curl_slist_append(list, "Accept: application/json") : nullptr;
  if (list && request.method == Method::Post) {
    list = curl_slist_append(list, "Content-Type: application/json");
    list = list ? curl_slist_append(list, "Expect:") : nullptr;
  }
  if (!list) return false;

  bool ok = true;
  const auto set = [&](CURLoption option, auto value) {
    ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
  };
  set(CURLOPT_URL, url_.c_str());
  // The URL was checked with its dot segments kept; libcurl must send it so too.
  set(CURLOPT_PATH_AS_IS, 1L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  set(CURLOPT_HTTPHEADER, headers_.get());
  set(CURLOPT_NOSIGNAL, 1L);
  // No timeout of libcurl's: the engine ends the exchange at its deadline, whose clock stops
  // while the transfer is paused for memory (libcurl's would run on).
  set(CURLOPT_TIMEOUT_MS, 0L);
  // A GET follows redirects within http and https, each only once its head is complete
  // (before_request). libcurl drops a custom Authorization header when a redirect leads to
  // another host, port or scheme (CURLOPT_UNRESTRICTED_AUTH stays off). A POST or DELETE is never
  // redirected: whatever the status, following would repeat the change elsewhere or turn it into
  // a GET, and report as done a change that was not made (take_header_line).
  const bool change = request.method != Method::Get;
  set(CURLOPT_FOLLOWLOCATION, change ? 0L : 1L);
  set(CURLOPT_MAXREDIRS, MAX_REDIRECTS);
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_UNRESTRICTED_AUTH, 0L);
  // A proxy's CONNECT answer must not pass for the server's response head.
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // The roots come from the system bundle alone. libcurl keeps the store it loads from a bundle
  // on the multi handle and hands it to every later connection, but loads it again for each new
  // connection when a CA directory is set beside it, as Debian's default is; that directory
  // holds the same roots as the bundle (update-ca-certificates writes both). A libcurl whose TLS
  // library takes no directory refuses the option and has none to drop, so its answer is moot.
  for (const CURLoption ca_directory : {CURLOPT_CAPATH, CURLOPT_PROXY_CAPATH}) {
    (void)curl_easy_setopt(easy, ca_directory, static_cast<const char*>(nullptr));
  }
  set(CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  set(CURLOPT_HEADERDATA, static_cast<void*>(this));
  set(CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  set(CURLOPT_WRITEDATA, static_cast<void*>(this));
  set(CURLOPT_PRIVATE, static_cast<void*>(this));
  send_once_ = change;
  ok = ok && (!change || use_own_connection(easy));
  set(CURLOPT_PREREQFUNCTION, &Transfer::before_request);
  set(CURLOPT_PREREQDATA, static_cast<void*>(this));
  switch (request.method) {
    case Method::Get: break;
    case Method::Post:
      // The size makes libcurl send the bytes as they are, with Content-Length, never chunked.
      set(CURLOPT_POSTFIELDS, request_body_.c_str());
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_body_.size()));
      break;
    case Method::Delete: set(CURLOPT_CUSTOMREQUEST, "DELETE"); break;
  }
  return ok;
}

std::size_t Transfer::on_header(char* data, std::size_t size, std::size_t count, void* self) {
  auto& transfer = *static_cast<Transfer*>(self);
  const std::string_view line(data, size * count);
  // Returning less than the line's size makes libcurl end the exchange at once.
  return transfer.take_header_line(line) ? line.size() : 0;
}

bool Transfer::take_header_line(std::string_view line) {
  // Whatever follows the final head (trailers of a chunked body) can no longer change it.
  if (final_head_complete_) return true;
  if (line.starts_with("HTTP/")) {
    awaiting_answer_ = false;
    head_open_ = true;
    head_location_.clear();
    content_length_.reset();
  } else if (line == "\r\n" || line == "\n") {
    head_open_ = false;
    // A head ends. It is the final one unless it is informational (1xx) or a redirect.
    const std::uint16_t code = response_code(easy());
    if (code >= 100 && code < 200) return true;
    if (is_redirect(code) && !head_location_.empty()) {
      // libcurl follows a GET's redirect; a change is never followed and its answer is this
      // redirect, named by where it led. A Location that does not resolve is named as sent.
      if (!send_once_) return true;
      const auto target = resolve_location(url_, head_location_);
      refused_status_ = code;
      refused_location_ = target ? *target : head_location_;
      return false;
    }
    final_head_complete_ = true;
    if (content_length_) {
      // No exception may pass back through libcurl: the body's first bytes end the exchange.
      try {
        response_body_.reserve(std::min(*content_length_, MAX_BODY_BYTES));
      } catch (const std::bad_alloc&) {
        body_out_of_memory_ = true;
      }
    }
  } else if (starts_with_ignoring_case(line, "location:")) {
    // libcurl takes the first Location that is not empty; a 3xx with none is the answer.
    if (head_location_.empty()) head_location_ = header_value(line);
  } else if (starts_with_ignoring_case(line, "content-length:")) {
    content_length_ = parse_length(header_value(line));
  }
  return true;
}

// libcurl calls this before each request it sends: the first, each redirect it follows, and a
// resend on a fresh connection when a reused one died without a byte of answer. The tracker may
// have acted on a POST or DELETE that got no answer, so such a resend is refused; the exchange
// then fails as one that got no response.
//
// libcurl also follows a redirect whose head the connection cut off after its Location line, as
// if the head had ended. Such a head is no answer, so the redirect is not followed either: the
// exchange fails as any other whose head was cut off.
int Transfer::before_request(void* self, char*, char*, int, int) {
  auto& transfer = *static_cast<Transfer*>(self);
  if (transfer.head_open_) return CURL_PREREQFUNC_ABORT;
  if (transfer.send_once_ && transfer.awaiting_answer_) return CURL_PREREQFUNC_ABORT;
  transfer.awaiting_answer_ = true;
  return CURL_PREREQFUNC_OK;
}

std::size_t Transfer::on_body(char* data, std::size_t size, std::size_t count, void* self) {
  auto& transfer = *static_cast<Transfer*>(self);
  const std::size_t bytes = size * count;
  // Only the final response's body is the answer.
  if (!transfer.final_head_complete_) return bytes;
  if (transfer.body_out_of_memory_) return 0;
  // libcurl hands the same bytes again once the transfer is resumed.
  memory::Charge& charge = transfer.charge_;
  if (charge.budget() != nullptr && charge.budget()->over() && transfer.may_grow_ &&
      !transfer.may_grow_(charge.bytes())) {
    return CURL_WRITEFUNC_PAUSE;
  }
  BodyBuffer& body = transfer.response_body_;
  const std::size_t room = MAX_BODY_BYTES - body.size();
  const std::size_t taken = std::min(bytes, room);
  // No exception may pass back through libcurl.
  try {
    body.append(data, taken);
  } catch (const std::bad_alloc&) {
    transfer.body_out_of_memory_ = true;
    return 0;
  }
  charge.add(taken);
  if (taken < bytes) {
    transfer.body_cut_ = true;
    return 0;  // ends the exchange: nothing past the limit is read
  }
  return bytes;
}

void Transfer::complete(CURLcode result) {
  const std::uint16_t status = response_code(easy());
  if (refused_location_) {
    finish(std::unexpected(failures::redirect_refused(refused_status_, *refused_location_)));
  } else if (!final_head_complete_) {
    // Also when libcurl reports success for a head that the connection cut off.
    finish(std::unexpected(failed(failures::sending(url_))));
  } else if (body_out_of_memory_) {
    response_body_.clear();
    finish(std::unexpected(failed(failures::body_out_of_memory(status))));
  } else if (body_cut_) {
    if (is_success(status)) {
      response_body_.clear();
      finish(std::unexpected(failed(failures::body_too_large(status))));
    } else {
      finish(Response{.status = status,
                      .body = response_body_.take(),
                      .body_cut = true,
                      .charge = std::move(charge_),
                      .content_type = content_type_of(easy())});
    }
  } else if (result == CURLE_OK) {
    finish(Response{.status = status,
                    .body = response_body_.take(),
                    .charge = std::move(charge_),
                    .content_type = content_type_of(easy())});
  } else {
    finish(std::unexpected(failed(failures::body(status))));
  }
}

void Transfer::abandon() { finish(std::unexpected(failed(failures::sending(url_)))); }

Failure Transfer::failed(Failure failure) const {
  failure.request_sent = request_went_out_whole();
  return failure;
}

// libcurl counts what it wrote to the connection: the bytes of the request (its head, and a body
// small enough to go with it) and, of those, the body's. Both stay readable after the handle left
// its multi handle, as it has when a deadline ended the exchange. A head partly written counts as
// gone out, the side that never tells a change was not sent when it may have been; a body is
// whole once its last byte was counted.
bool Transfer::request_went_out_whole() const {
  long request_bytes = 0;
  curl_off_t body_bytes = 0;
  if (curl_easy_getinfo(easy(), CURLINFO_REQUEST_SIZE, &request_bytes) != CURLE_OK ||
      curl_easy_getinfo(easy(), CURLINFO_SIZE_UPLOAD_T, &body_bytes) != CURLE_OK) {
    return false;
  }
  return request_bytes > 0 && body_bytes >= static_cast<curl_off_t>(request_body_.size());
}

void Transfer::fail_unsent(Failure failure) { finish(std::unexpected(std::move(failure))); }

void Transfer::finish(Outcome outcome) {
  if (!outcome) {
    response_body_.clear();
    charge_.end();
  }
  if (!done_) return;
  Completion done = std::move(done_);
  done_ = nullptr;
  done(std::move(outcome));
}

}  // namespace plv::http::detail
