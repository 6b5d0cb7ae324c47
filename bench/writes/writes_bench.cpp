// add_comment calls through a built plovane, over its pipes, against the fake tracker:
//
//   writes_bench PLOVANE_BINARY
//
// 1. A healthy keep-alive tracker: the time of one call (request line written to answer line
//    read), beside the same POST made with a bare libcurl handle on one kept-alive connection
//    and on a fresh connection each time, taking turns call by call; the ratio of the
//    call to the bare kept-alive POST is the figure to compare between binaries.
// 2. A tracker that closes each connection after its answer without saying so (at once, and
//    after a linger of 20 ms): how many of 1,000 sequential calls succeed and how many POSTs
//    the tracker received.
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <expected>
#include <string>
#include <vector>

#include "bench/e2e/pipe_process.h"
#include "bench/e2e/samples.h"
#include "tests/fixtures/fake_tracker.h"

namespace {

using e2e_bench::Clock;
using e2e_bench::PipeProcess;

constexpr const char* TARGET = "/api/issues/P-1/comments?fields=id,text";
constexpr const char* ANSWER = R"({"id":"4-1","text":"note"})";
constexpr const char* TOKEN = "perm:bench";
constexpr std::size_t WARM_UP = 200;
constexpr std::size_t WRITES = 4000;
constexpr std::size_t CLOSING_CALLS = 1000;
constexpr auto ONE_CALL_BOUND = std::chrono::seconds(30);

std::string call_line(std::size_t id) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":"add_comment","arguments":)"
         R"({"issue_id":"P-1","text":"note"}}})"
         "\n";
}

std::string done_line(std::size_t id) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"result":{"content":[{"type":"text","text":"{\n  \"ok\": true,\n  \"issue_id\": )"
         R"(\"P-1\"\n}"}],"isError":false}})";
}

// plovane over its pipes, past the handshake.
class Server {
 public:
  Server(const std::string& binary, const std::string& base_url)
      : process_(binary, {},
                 {"YOUTRACK_BASE_URL=" + base_url, std::string("YOUTRACK_TOKEN=") + TOKEN,
                  "PLV_LOG=", "NO_COLOR=1"},
                 "/dev/null") {}

  [[nodiscard]] bool handshake() {
    std::string line;
    return process_.write(
               R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":)"
               R"("2025-11-25","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})"
               "\n") &&
           process_.read_line(line, Clock::now() + ONE_CALL_BOUND) &&
           process_.write(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                          "\n");
  }

  // One add_comment call: its time in µs, or the answer when it was not the success.
  std::expected<double, std::string> call() {
    const std::size_t id = next_id_++;
    const auto start = Clock::now();
    if (!process_.write(call_line(id))) return std::unexpected(std::string("write failed"));
    if (!process_.read_line(line_, Clock::now() + ONE_CALL_BOUND)) {
      return std::unexpected(std::string("no answer"));
    }
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (line_ != done_line(id)) return std::unexpected(line_);
    return us;
  }

  void stop() {
    process_.close_input();
    (void)process_.wait(std::chrono::seconds(10));
  }

 private:
  PipeProcess process_;
  std::string line_;
  std::size_t next_id_ = 2;
};

std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// The same POST with bare libcurl: one handle, its connection kept alive unless `fresh`.
class BarePost {
 public:
  BarePost(const std::string& url, bool fresh) : easy_(curl_easy_init()), url_(url) {
    headers_ = curl_slist_append(nullptr, (std::string("Authorization: Bearer ") + TOKEN).c_str());
    headers_ = curl_slist_append(headers_, "Accept: application/json");
    headers_ = curl_slist_append(headers_, "Content-Type: application/json");
    headers_ = curl_slist_append(headers_, "Expect:");
    curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, BODY);
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sizeof BODY - 1));
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    if (fresh) {
      curl_easy_setopt(easy_, CURLOPT_FRESH_CONNECT, 1L);
      curl_easy_setopt(easy_, CURLOPT_FORBID_REUSE, 1L);
    }
  }
  ~BarePost() {
    curl_easy_cleanup(easy_);
    curl_slist_free_all(headers_);
  }
  BarePost(const BarePost&) = delete;
  BarePost& operator=(const BarePost&) = delete;

  std::expected<double, std::string> call() {
    const auto start = Clock::now();
    const CURLcode result = curl_easy_perform(easy_);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    if (result != CURLE_OK || status != 200) {
      return std::unexpected("bare POST: " + std::string(curl_easy_strerror(result)) + ", status " +
                             std::to_string(status));
    }
    return us;
  }

 private:
  static constexpr char BODY[] = R"({"text":"note"})";
  CURL* easy_;
  curl_slist* headers_ = nullptr;
  std::string url_;
};

template <class Caller>
bool timed(Caller& caller, std::size_t calls, std::vector<double>& samples) {
  for (std::size_t i = 0; i < calls; ++i) {
    auto us = caller.call();
    if (!us) {
      std::fprintf(stderr, "writes_bench: %s\n", us.error().c_str());
      return false;
    }
    samples.push_back(*us);
  }
  return true;
}

int healthy(const std::string& binary) {
  fixtures::FakeTracker tracker;
  tracker.script("POST", TARGET, {fixtures::reply(200, ANSWER)});
  Server server(binary, tracker.base_url());
  if (!server.handshake()) {
    std::fprintf(stderr, "writes_bench: no handshake\n");
    return 1;
  }
  BarePost kept(tracker.url(TARGET), false);
  BarePost fresh(tracker.url(TARGET), true);
  std::vector<double> ignored;
  if (!timed(server, WARM_UP, ignored) || !timed(kept, WARM_UP, ignored) ||
      !timed(fresh, WARM_UP, ignored)) {
    return 1;
  }
  // One of each in turn, so that a change in the load of a shared machine falls on all alike.
  std::vector<double> calls, bare_kept, bare_fresh;
  for (std::size_t i = 0; i < WRITES; ++i) {
    if (!timed(server, 1, calls) || !timed(kept, 1, bare_kept) || !timed(fresh, 1, bare_fresh)) {
      return 1;
    }
    if (i % 1000 == 999) (void)tracker.take_requests();
  }
  server.stop();
  const double call = e2e_bench::median(calls);
  const double kept_us = e2e_bench::median(bare_kept);
  const double fresh_us = e2e_bench::median(bare_fresh);
  std::printf("healthy keep-alive tracker, %zu sequential writes each (median, p90):\n", WRITES);
  std::printf("  plovane add_comment           %8.1f us  %8.1f us\n", call,
              e2e_bench::percentile(calls, 90));
  std::printf("  bare POST, kept-alive         %8.1f us  %8.1f us\n", kept_us,
              e2e_bench::percentile(bare_kept, 90));
  std::printf("  bare POST, fresh connection   %8.1f us  %8.1f us\n", fresh_us,
              e2e_bench::percentile(bare_fresh, 90));
  std::printf("  add_comment / bare kept-alive %8.2f\n", call / kept_us);
  std::printf("  add_comment / bare fresh      %8.2f\n", call / fresh_us);
  return 0;
}

int closing(const std::string& binary, std::chrono::milliseconds linger) {
  fixtures::FakeTracker tracker;
  tracker.script("POST", TARGET, {fixtures::reply(200, ANSWER).closing_unannounced(linger)});
  Server server(binary, tracker.base_url());
  if (!server.handshake()) {
    std::fprintf(stderr, "writes_bench: no handshake\n");
    return 1;
  }
  std::size_t succeeded = 0;
  std::string first_failure;
  for (std::size_t i = 0; i < CLOSING_CALLS; ++i) {
    auto us = server.call();
    if (us) {
      ++succeeded;
    } else if (first_failure.empty()) {
      first_failure = us.error();
    }
  }
  server.stop();
  std::size_t posts = 0;
  for (const auto& request : tracker.take_requests()) posts += request.method == "POST";
  std::printf(
      "tracker closing unannounced after %lld ms: %zu of %zu calls succeeded, %zu POSTs "
      "received, %llu connections\n",
      static_cast<long long>(linger.count()), succeeded, CLOSING_CALLS, posts,
      static_cast<unsigned long long>(tracker.connections_accepted()));
  if (!first_failure.empty()) std::printf("  first failure: %s\n", first_failure.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: writes_bench PLOVANE_BINARY\n");
    return 2;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const std::string binary = argv[1];
  int status = healthy(binary);
  if (status == 0) status = closing(binary, std::chrono::milliseconds(0));
  if (status == 0) status = closing(binary, std::chrono::milliseconds(20));
  curl_global_cleanup();
  return status;
}
