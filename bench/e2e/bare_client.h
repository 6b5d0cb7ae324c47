#pragma once

#include <curl/curl.h>

#include <expected>
#include <string>

#include "bench/e2e/workload.h"

namespace plv::e2e_bench {

// The limit each figure is set beside: libcurl alone, making the same requests as plovane
// (same targets, same headers), checking every status and body.
struct SequentialFigures {
  double p50_us = 0;
  double p99_us = 0;
  double cpu_us_per_call = 0;
};

class BareClient {
 public:
  BareClient(std::string base_url, std::string token);
  ~BareClient();
  BareClient(const BareClient&) = delete;
  BareClient& operator=(const BareClient&) = delete;

  // get_current_user's request, one reused easy handle.
  [[nodiscard]] std::expected<SequentialFigures, std::string> sequential(const Workload& work);
  // The same request from a few threads, each with a multi handle, all in flight at once.
  [[nodiscard]] std::expected<double, std::string> in_flight_calls_per_second(const Workload& work);
  // list_users' request on the reused easy handle: the median in ms.
  [[nodiscard]] std::expected<double, std::string> large_median_ms(const Workload& work);

 private:
  std::string base_url_;
  curl_slist* headers_ = nullptr;
  CURL* easy_ = nullptr;
  std::string body_;
};

// Serves the bare client to the driver over standard input and output, one command per line
// ("sequential", "in-flight", "large", "peak"), each answered by "ok <figures>" or
// "error <text>", until the end of input.
int serve_bare_client(const std::string& base_url, const std::string& token);

}  // namespace plv::e2e_bench
