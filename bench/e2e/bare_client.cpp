/*
 * Runs the reference libcurl client and answers it as a line-based command loop on standard input
 * and output. Sequential calls go through BareClient::calls on one reused easy handle that
 * configure sets up, and failure decides for each transfer whether it counts. Calls in flight
 * split the calls and the in-flight count over threads; each thread drives its own multi handle in
 * run_multi, and all of them share the header list and one deadline. serve_bare_client brackets
 * every use with libcurl's global init and cleanup, which is why the client lives in an inner
 * scope.
 */
#include "bench/e2e/bare_client.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <thread>

#include "bench/e2e/proc_stats.h"
#include "bench/e2e/tracker_data.h"
#include "bench/e2e/workload.h"

namespace e2e_bench {

namespace {

using Clock = std::chrono::steady_clock;

// Per-transfer limit in ms, given as CURLOPT_TIMEOUT_MS to every easy handle, sequential or in
// flight.
constexpr long TIMEOUT_MS = 10000;
// Every multi loop gives up after this long, so a stuck server cannot hold the run.
constexpr auto IN_FLIGHT_BOUND = std::chrono::seconds(120);

// libcurl write callback: appends each piece of the body to the std::string set as WRITEDATA and
// returns size * count, since any other value makes libcurl abort the transfer with a write error.
std::size_t append_body(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// The caller owns the two-header list and must free it with curl_slist_free_all only after every
// handle that uses it is done.
curl_slist* request_headers(const std::string& token) {
  curl_slist* list = curl_slist_append(nullptr, ("Authorization: Bearer " + token).c_str());
  return curl_slist_append(list, "Accept: application/json");
}

// The options plovane sets that shape the exchange: HTTP/1.1, the two headers, no signals,
// a deadline, the roots of the system bundle alone (whose store libcurl keeps per multi
// handle); no proxy whatever the environment says.
void configure(CURL* easy, const std::string& url, curl_slist* headers, std::string* body) {
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, TIMEOUT_MS);
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &append_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, static_cast<void*>(body));
}

// "" when the transfer ended with status 200 and exactly the expected body.
std::string failure(CURL* easy, CURLcode code, const std::string& body,
                    const std::string& expected) {
  // The status is read before the code is checked so that the non-200 case has it; a failed
  // transfer is reported by its libcurl error first, whatever status it left.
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

// One thread of the in-flight figure: `in_flight` transfers on its own multi handle, each
// started again as soon as it ends, until `quota` are done.
std::string run_multi(const std::string& url, curl_slist* headers, std::size_t in_flight,
                      std::size_t quota, const std::string& expected, Clock::time_point deadline) {
  CURLM* multi = curl_multi_init();
  // One easy handle per concurrent slot, never more than the quota: with in_flight 8 and quota 3
  // only 3 handles are made. Each handle writes into its own body string.
  std::vector<CURL*> handles(std::min(in_flight, quota));
  std::vector<std::string> bodies(handles.size());
  for (std::size_t i = 0; i < handles.size(); ++i) {
    handles[i] = curl_easy_init();
    configure(handles[i], url, headers, &bodies[i]);
    // The slot index is stored as the handle's private pointer, so a finished handle can find its
    // body again below.
    curl_easy_setopt(handles[i], CURLOPT_PRIVATE, reinterpret_cast<char*>(i));
    curl_multi_add_handle(multi, handles[i]);
  }
  // Every handle has already been added, so started counts them. Each completion restarts a handle
  // only while started is below quota, so exactly quota transfers are begun.
  std::size_t started = handles.size();
  std::size_t done = 0;
  std::string error;
  // The loop stops at the first wrong answer as well as at the quota; the messages already queued
  // in this pass are still drained.
  while (done < quota && error.empty()) {
    if (Clock::now() > deadline) {
      error = "the in-flight calls did not end in time";
      break;
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      // Only completed transfers carry a result; other message kinds are skipped.
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      char* slot = nullptr;
      curl_easy_getinfo(easy, CURLINFO_PRIVATE, &slot);
      std::string& body = bodies[reinterpret_cast<std::size_t>(slot)];
      if (auto wrong = failure(easy, message->data.result, body, expected); !wrong.empty()) {
        error = wrong;
      }
      ++done;
      // A handle must leave the multi handle before it can be added again. Its body is cleared so
      // the next transfer on the slot starts empty.
      curl_multi_remove_handle(multi, easy);
      body.clear();
      if (started < quota) {
        ++started;
        curl_multi_add_handle(multi, easy);
      }
    }
    // Waits up to 100 ms for socket activity instead of spinning, and skips the wait once the
    // quota is reached.
    if (done < quota) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
  }
  // On every exit, including the deadline or an error, each handle is detached and freed before
  // the multi handle itself.
  for (CURL* easy : handles) {
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
  }
  curl_multi_cleanup(multi);
  return error;
}

// Process CPU time as user plus system seconds from getrusage; for example, 1 s and 250000 µs of
// user time plus 0.5 s of system time give 1.75.
double process_cpu_seconds_of_self() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

// The expected bodies are built once here, so the comparison in each call does not rebuild them.
BareClient::BareClient(std::string base_url, const std::string& token)
    : base_url_(std::move(base_url)),
      headers_(request_headers(token)),
      easy_(curl_easy_init()),
      current_user_(current_user_body()),
      listed_users_(listed_users_body()) {}

// The easy handle is freed before the header list it points at.
BareClient::~BareClient() {
  curl_easy_cleanup(easy_);
  curl_slist_free_all(headers_);
}

std::expected<std::vector<double>, std::string> BareClient::calls(const std::string& url,
                                                                  const std::string& expected,
                                                                  std::size_t count,
                                                                  double unit_us) {
  // Options are set afresh on each call because the same handle serves different targets; reusing
  // the handle lets it keep its connection between calls.
  configure(easy_, url, headers_, &body_);
  std::vector<double> times;
  times.reserve(count);
  for (std::size_t call = 0; call < count; ++call) {
    body_.clear();
    const auto start = Clock::now();
    const CURLcode code = curl_easy_perform(easy_);
    // The time spans the whole perform, in µs divided by unit_us: 1 gives µs and 1000 gives ms. A
    // failing call's time is pushed, but the whole series is then dropped in favour of the error.
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                    unit_us);
    if (auto wrong = failure(easy_, code, body_, expected); !wrong.empty()) {
      return std::unexpected(wrong);
    }
  }
  return times;
}

std::expected<std::vector<double>, std::string> BareClient::current_user_calls(std::size_t count) {
  return calls(base_url_ + std::string(CURRENT_USER_TARGET), current_user_, count, 1);
}

std::expected<std::vector<double>, std::string> BareClient::list_users_calls(std::size_t count,
                                                                             Framing framing) {
  const std::string_view target =
      framing == Framing::Chunked ? CHUNKED_LIST_USERS_TARGET : LIST_USERS_TARGET;
  return calls(base_url_ + std::string(target), listed_users_, count, 1000);
}

std::expected<double, std::string> BareClient::in_flight_rate(std::size_t calls,
                                                              std::size_t in_flight,
                                                              std::size_t threads) {
  const std::string url = base_url_ + std::string(CURRENT_USER_TARGET);
  // Threads are clamped to 1..max(1, in_flight) so that each thread gets at least one slot; with
  // in_flight 2 and 4 threads asked, 2 run.
  threads = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(1, in_flight));
  std::vector<std::string> errors(threads);
  std::vector<std::thread> workers;
  const auto start = Clock::now();
  const auto deadline = start + IN_FLIGHT_BOUND;
  for (std::size_t t = 0; t < threads; ++t) {
    // Calls and slots are split evenly, with the remainder going to the first threads: 10 calls
    // over 3 threads give quotas 4, 3, 3, and 8 in flight give shares 3, 3, 2. A thread whose
    // quota is 0 returns at once.
    const std::size_t quota = calls / threads + (t < calls % threads ? 1 : 0);
    const std::size_t share = in_flight / threads + (t < in_flight % threads ? 1 : 0);
    workers.emplace_back([&, t, quota, share] {
      // Each thread writes only its own errors entry, so no lock is needed; everything else is
      // captured by reference and only read.
      errors[t] = run_multi(url, headers_, share, quota, current_user_, deadline);
    });
  }
  for (auto& worker : workers) worker.join();
  // The wall time covers spawning and joining all threads, and the rate is over every call: 1000
  // calls in 0.5 s give 2000.
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // The first non-empty error in thread order is the one reported.
  for (const auto& error : errors) {
    if (!error.empty()) return std::unexpected(error);
  }
  return static_cast<double>(calls) / seconds;
}

int serve_bare_client(const std::string& base_url, const std::string& token) {
  // Global init comes before the client, so its easy handle exists only between init and cleanup;
  // the inner block destroys the client before curl_global_cleanup.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  int status = 0;
  {
    BareClient client(base_url, token);
    std::string line;
    while (std::getline(std::cin, line)) {
      std::istringstream words(line);
      std::string command;
      std::size_t count = 0;
      std::size_t in_flight = 0;
      // Missing numbers leave count and in_flight at 0, so commands such as "cpu" need none.
      words >> command >> count >> in_flight;
      std::expected<std::vector<double>, std::string> numbers;
      if (command == "warm-up" || command == "current-user") {
        numbers = client.current_user_calls(count);
        // A warm-up makes the calls but answers "ok" with no numbers, so its times are dropped.
        if (numbers && command == "warm-up") numbers->clear();
      } else if (command == "list-users" || command == "list-users-chunked") {
        numbers = client.list_users_calls(
            count, command == "list-users" ? Framing::Sized : Framing::Chunked);
      } else if (command == "in-flight") {
        auto rate = client.in_flight_rate(count, in_flight, WORKLOAD.bare_threads);
        if (rate)
          numbers = std::vector<double>{*rate};
        else
          numbers = std::unexpected(rate.error());
      } else if (command == "cpu") {
        numbers = std::vector<double>{process_cpu_seconds_of_self()};
      } else if (command == "peak") {
        // A reading with no value is answered as -1.
        numbers = std::vector<double>{static_cast<double>(peak_resident_kb(0).value_or(-1))};
      } else if (command == "faults") {
        numbers = std::vector<double>{static_cast<double>(minor_page_faults(0).value_or(-1))};
      } else {
        numbers = std::unexpected("unknown command " + line);
      }
      std::ostringstream out;
      // Twelve significant digits keep microsecond times and rates from being rounded in the
      // answer.
      out.precision(12);
      if (numbers) {
        out << "ok";
        for (double value : *numbers) out << ' ' << value;
      } else {
        out << "error " << numbers.error();
        // Any error makes the exit status 1, but the loop goes on answering later commands.
        status = 1;
      }
      // endl flushes, so the driver, which reads one line per command, gets each answer at once.
      std::cout << out.str() << std::endl;
    }
  }
  curl_global_cleanup();
  return status;
}

}  // namespace e2e_bench
