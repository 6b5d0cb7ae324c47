#include "bench/e2e/bare_client.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "bench/e2e/proc_stats.h"
#include "bench/e2e/samples.h"
#include "bench/e2e/tracker_data.h"

namespace plv::e2e_bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr long TIMEOUT_MS = 10000;
// Every multi loop gives up after this long, so a stuck server cannot hold the run.
constexpr auto IN_FLIGHT_BOUND = std::chrono::seconds(120);

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

curl_slist* request_headers(const std::string& token) {
  curl_slist* list = curl_slist_append(nullptr, ("Authorization: Bearer " + token).c_str());
  return curl_slist_append(list, "Accept: application/json");
}

// The options plovane sets that shape the exchange: HTTP/1.1, the two headers, no signals,
// a deadline; no proxy whatever the environment says.
void configure(CURL* easy, const std::string& url, curl_slist* headers, std::string* body) {
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, TIMEOUT_MS);
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &append_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, static_cast<void*>(body));
}

std::string failure(CURL* easy, CURLcode code, const std::string& body,
                    const std::string& expected) {
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  if (code != CURLE_OK) return std::string("transfer failed: ") + curl_easy_strerror(code);
  if (status != 200) return "status " + std::to_string(status);
  if (body != expected) {
    return "unexpected body of " + std::to_string(body.size()) + " bytes (expected " +
           std::to_string(expected.size()) + ")";
  }
  return {};
}

double micros(Clock::duration elapsed) {
  return std::chrono::duration<double, std::micro>(elapsed).count();
}

// One thread of the in-flight figure: `in_flight` transfers on its own multi handle, each
// started again as soon as it ends, until `quota` are done.
std::string run_multi(const std::string& url, curl_slist* headers, std::size_t in_flight,
                      std::size_t quota, const std::string& expected, Clock::time_point deadline) {
  CURLM* multi = curl_multi_init();
  std::vector<CURL*> handles(std::min(in_flight, quota));
  std::vector<std::string> bodies(handles.size());
  for (std::size_t i = 0; i < handles.size(); ++i) {
    handles[i] = curl_easy_init();
    configure(handles[i], url, headers, &bodies[i]);
    curl_easy_setopt(handles[i], CURLOPT_PRIVATE, reinterpret_cast<char*>(i));
    curl_multi_add_handle(multi, handles[i]);
  }
  std::size_t started = handles.size();
  std::size_t done = 0;
  std::string error;
  while (done < quota && error.empty()) {
    if (Clock::now() > deadline) {
      error = "the in-flight calls did not end in time";
      break;
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      char* slot = nullptr;
      curl_easy_getinfo(easy, CURLINFO_PRIVATE, &slot);
      std::string& body = bodies[reinterpret_cast<std::size_t>(slot)];
      if (auto wrong = failure(easy, message->data.result, body, expected); !wrong.empty()) {
        error = wrong;
      }
      ++done;
      curl_multi_remove_handle(multi, easy);
      body.clear();
      if (started < quota) {
        ++started;
        curl_multi_add_handle(multi, easy);
      }
    }
    if (done < quota) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
  }
  for (CURL* easy : handles) {
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
  }
  curl_multi_cleanup(multi);
  return error;
}

}  // namespace

BareClient::BareClient(std::string base_url, std::string token)
    : base_url_(std::move(base_url)), headers_(request_headers(token)), easy_(curl_easy_init()) {}

BareClient::~BareClient() {
  curl_easy_cleanup(easy_);
  curl_slist_free_all(headers_);
}

std::expected<SequentialFigures, std::string> BareClient::sequential(const Workload& work) {
  const std::string url = base_url_ + std::string(CURRENT_USER_TARGET);
  const std::string expected = current_user_body();
  configure(easy_, url, headers_, &body_);
  for (std::size_t call = 0; call < work.warm_up; ++call) {
    body_.clear();
    const CURLcode code = curl_easy_perform(easy_);
    if (auto wrong = failure(easy_, code, body_, expected); !wrong.empty()) {
      return std::unexpected(wrong);
    }
  }
  std::vector<double> latencies;
  latencies.reserve(work.sequential);
  const double cpu_before = thread_cpu_seconds();
  for (std::size_t call = 0; call < work.sequential; ++call) {
    body_.clear();
    const auto start = Clock::now();
    const CURLcode code = curl_easy_perform(easy_);
    latencies.push_back(micros(Clock::now() - start));
    if (auto wrong = failure(easy_, code, body_, expected); !wrong.empty()) {
      return std::unexpected(wrong);
    }
  }
  const double cpu = thread_cpu_seconds() - cpu_before;
  return SequentialFigures{.p50_us = percentile(latencies, 50),
                           .p99_us = percentile(latencies, 99),
                           .cpu_us_per_call = cpu * 1e6 / static_cast<double>(work.sequential)};
}

std::expected<double, std::string> BareClient::in_flight_calls_per_second(const Workload& work) {
  const std::string url = base_url_ + std::string(CURRENT_USER_TARGET);
  const std::string expected = current_user_body();
  const std::size_t threads = std::max<std::size_t>(1, work.bare_threads);
  std::vector<std::string> errors(threads);
  std::vector<std::thread> workers;
  const auto start = Clock::now();
  const auto deadline = start + IN_FLIGHT_BOUND;
  for (std::size_t t = 0; t < threads; ++t) {
    const std::size_t quota =
        work.in_flight_calls / threads + (t < work.in_flight_calls % threads ? 1 : 0);
    const std::size_t in_flight = work.in_flight / threads + (t < work.in_flight % threads ? 1 : 0);
    workers.emplace_back([&, t, quota, in_flight] {
      errors[t] =
          run_multi(url, headers_, std::max<std::size_t>(1, in_flight), quota, expected, deadline);
    });
  }
  for (auto& worker : workers) worker.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (const auto& error : errors) {
    if (!error.empty()) return std::unexpected(error);
  }
  return static_cast<double>(work.in_flight_calls) / seconds;
}

std::expected<double, std::string> BareClient::large_median_ms(const Workload& work) {
  const std::string url = base_url_ + std::string(LIST_USERS_TARGET);
  const std::string expected = listed_users_body();
  configure(easy_, url, headers_, &body_);
  std::vector<double> times;
  for (std::size_t call = 0; call < work.large_calls; ++call) {
    body_.clear();
    const auto start = Clock::now();
    const CURLcode code = curl_easy_perform(easy_);
    times.push_back(micros(Clock::now() - start) / 1000);
    if (auto wrong = failure(easy_, code, body_, expected); !wrong.empty()) {
      return std::unexpected(wrong);
    }
  }
  return median(times);
}

int serve_bare_client(const std::string& base_url, const std::string& token) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  int status = 0;
  {
    BareClient client(base_url, token);
    std::string command;
    auto reply = [](const std::string& text) { std::cout << text << std::endl; };
    auto reply_error = [&](const std::string& text) {
      reply("error " + text);
      status = 1;
    };
    while (std::getline(std::cin, command)) {
      std::ostringstream out;
      if (command == "sequential") {
        auto figures = client.sequential(WORKLOAD);
        if (!figures) {
          reply_error(figures.error());
          continue;
        }
        out << "ok " << figures->p50_us << ' ' << figures->p99_us << ' '
            << figures->cpu_us_per_call;
      } else if (command == "in-flight") {
        auto rate = client.in_flight_calls_per_second(WORKLOAD);
        if (!rate) {
          reply_error(rate.error());
          continue;
        }
        out << "ok " << *rate;
      } else if (command == "large") {
        auto median_ms = client.large_median_ms(WORKLOAD);
        if (!median_ms) {
          reply_error(median_ms.error());
          continue;
        }
        out << "ok " << *median_ms;
      } else if (command == "peak") {
        out << "ok " << peak_resident_kb(0).value_or(-1);
      } else {
        reply_error("unknown command " + command);
        continue;
      }
      reply(out.str());
    }
  }
  curl_global_cleanup();
  return status;
}

}  // namespace plv::e2e_bench
