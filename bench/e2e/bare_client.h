#pragma once

#include <curl/curl.h>

#include <expected>
#include <string>
#include <vector>

#include "bench/e2e/tracker_data.h"

namespace e2e_bench {

// The limit each figure is set beside: libcurl alone, making the same requests as plovane
// (same targets, same headers) and checking every status and body. Sequential calls share one
// reused easy handle; calls in flight run on a few threads, each with its own multi handle.
class BareClient {
 public:
  BareClient(std::string base_url, const std::string& token);
  ~BareClient();
  BareClient(const BareClient&) = delete;
  BareClient& operator=(const BareClient&) = delete;

  // The time of each call, in µs.
  [[nodiscard]] std::expected<std::vector<double>, std::string> current_user_calls(
      std::size_t calls);
  [[nodiscard]] std::expected<double, std::string> in_flight_rate(std::size_t calls,
                                                                  std::size_t in_flight,
                                                                  std::size_t threads);
  // The time of each call, in ms.
  [[nodiscard]] std::expected<std::vector<double>, std::string> list_users_calls(std::size_t calls,
                                                                                 Framing framing);

 private:
  std::expected<std::vector<double>, std::string> calls(const std::string& url,
                                                        const std::string& expected,
                                                        std::size_t count, double unit_us);

  std::string base_url_;
  curl_slist* headers_ = nullptr;
  CURL* easy_ = nullptr;
  std::string body_;
  std::string current_user_;
  std::string listed_users_;
};

// Serves the bare client to the driver over standard input and output, one command per line
// ("warm-up N", "current-user N", "cpu", "in-flight N K", "list-users N",
// "list-users-chunked N", "peak", "faults"), each
// answered by "ok" and its numbers or by "error <text>", until the end of input.
int serve_bare_client(const std::string& base_url, const std::string& token);

}  // namespace e2e_bench
