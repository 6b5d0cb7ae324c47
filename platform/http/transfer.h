#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http/body_buffer.h"
#include "platform/http/request.h"
#include "platform/memory/budget.h"

namespace plv::http::detail {

// Receives the outcome exactly once, on libcurl's thread; it must hand it on, not run there.
using Completion = std::move_only_function<void(Outcome)>;
// Asked, on libcurl's thread, whether a body holding this many bytes may grow while the memory
// budget is over; false pauses the transfer until its engine resumes it.
using MayGrow = std::move_only_function<bool(std::size_t held)>;

// One exchange: the libcurl easy handle configured for the request, the bytes that arrived and
// the completion waiting for them. It lives on the engine's thread from submission to the end.
class Transfer {
 public:
  // `url` is the checked, re-serialised URL. Null when libcurl cannot give a configured handle.
  // The deadline is the engine's: libcurl is given none.
  [[nodiscard]] static std::unique_ptr<Transfer> make(const Request& request, std::string url);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  [[nodiscard]] CURL* easy() const { return easy_.get(); }
  // A POST or DELETE: sent at most once, never redirected.
  [[nodiscard]] bool is_change() const { return send_once_; }
  // Set once, before the transfer is submitted.
  void on_done(Completion done) { done_ = std::move(done); }
  // Set once, before the transfer runs: the body's bytes are charged to `budget`, and the charge
  // goes with the body into the Response.
  void govern(memory::Budget& budget, MayGrow may_grow) {
    charge_ = memory::Charge(budget);
    may_grow_ = std::move(may_grow);
  }

  // Ends the exchange with libcurl's result and hands the outcome to the completion.
  void complete(CURLcode result);
  // Ends an exchange that never ran to its end (the client is going away).
  void abandon();
  // Ends an exchange that was never handed to libcurl, with why it was not.
  void fail_unsent(Failure failure);

 private:
  struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
  };
  struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
  };

  Transfer(std::string url, std::string body);
  [[nodiscard]] bool configure(const Request& request);
  void finish(Outcome outcome);
  // A failure, marked with whether the whole request had gone out before it.
  [[nodiscard]] Failure failed(Failure failure) const;
  [[nodiscard]] bool request_went_out_whole() const;

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
  // False when the header line ends the exchange here (a redirect of a change, never followed).
  [[nodiscard]] bool take_header_line(std::string_view line);
  static int before_request(void* self, char* peer, char* local, int peer_port, int local_port);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self);

  std::string url_;
  std::string request_body_;  // libcurl reads it in place: it must outlive the exchange
  std::unique_ptr<CURL, EasyDeleter> easy_;
  std::unique_ptr<curl_slist, ListDeleter> headers_;
  BodyBuffer response_body_;
  memory::Charge charge_;  // what response_body_ holds
  MayGrow may_grow_;
  Completion done_;
  // Whether a head has begun and not yet ended, the first Location it names that is not empty
  // (which makes a 3xx head a redirect), and whether the final head, the one whose body is the
  // answer, is complete. Only a complete final head makes a response, whatever result libcurl
  // reports, and only a complete redirect head is followed.
  bool head_open_ = false;
  std::string head_location_;
  bool final_head_complete_ = false;
  // The Content-Length of the head being read, to size the body buffer once it is the final one.
  std::optional<std::size_t> content_length_;
  // The body passed MAX_BODY_BYTES: reading stopped and `response_body_` holds that many bytes.
  bool body_cut_ = false;
  // Memory for the body ran out: the exchange ended there, and only it fails.
  bool body_out_of_memory_ = false;
  // For a POST or DELETE: whether a request went out and no response head has begun since, and
  // the redirect that answered it, not followed (the 3xx status and where it led).
  bool send_once_ = false;
  bool awaiting_answer_ = false;
  std::uint16_t refused_status_ = 0;
  std::optional<std::string> refused_location_;
};

}  // namespace plv::http::detail
