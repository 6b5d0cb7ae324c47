/*
 * Drives a server over a PipeProcess as an MCP host would. handshake sends initialize with id 1,
 * checks the response and sends the initialized notification, and tool calls are then numbered
 * from 2 through next_id_. sequential runs untimed warm-up calls, then times one-at-a-time
 * get_current_user calls and measures the server's CPU time around them.
 * in_flight_calls_per_second keeps a set number of calls outstanding to measure throughput, and
 * large_median_ms times list_users calls. Requests are built before timing, and answers are
 * compared byte for byte with the expected text afterwards, so any wrong answer ends the run with
 * a message.
 */
#include "bench/e2e/plovane_driver.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "bench/e2e/proc_stats.h"
#include "bench/e2e/samples.h"
#include "bench/e2e/tracker_data.h"

namespace plv::e2e_bench {

namespace {

// Generous bounds, reached only when the server fails.
constexpr auto ONE_CALL_BOUND = std::chrono::seconds(30);
// One bound for the whole in-flight run, not for each call.
constexpr auto IN_FLIGHT_BOUND = std::chrono::seconds(120);

// Shared by requests and responses; answer_id reads the number right after it.
constexpr std::string_view RESPONSE_HEAD = R"({"jsonrpc":"2.0","id":)";
constexpr std::string_view RESULT_HEAD = R"(,"result":{"content":[{"type":"text","text":")";
constexpr std::string_view RESULT_TAIL = R"("}],"isError":false}})";

// call_line(7, "get_current_user", "{}") gives the tools/call object with id 7 and arguments {},
// ended by the newline that frames it on the pipe.
std::string call_line(int id, std::string_view tool, std::string_view arguments) {
  return std::string(RESPONSE_HEAD) + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":")" + std::string(tool) + R"(","arguments":)" +
         std::string(arguments) + "}}\n";
}

std::string current_user_call(int id) { return call_line(id, "get_current_user", "{}"); }
std::string list_users_call(int id) { return call_line(id, "list_users", R"({"top":20000})"); }

// Caps quoted text at 300 bytes plus "...", so a large answer does not flood an error message.
std::string shown(std::string_view line) {
  constexpr std::size_t SHOWN = 300;
  return std::string(line.substr(0, SHOWN)) + (line.size() > SHOWN ? "..." : "");
}

// "" when `line` is exactly the successful answer with this id and text; otherwise what is
// wrong with it.
std::string check_answer(std::string_view line, int id, std::string_view text_in_line) {
  const std::string head =
      std::string(RESPONSE_HEAD) + std::to_string(id) + std::string(RESULT_HEAD);
  // Equal size, head and tail together pin the text between them, so no full expected line is
  // built on success.
  const std::size_t size = head.size() + text_in_line.size() + RESULT_TAIL.size();
  if (line.size() == size && line.starts_with(head) &&
      line.substr(head.size(), text_in_line.size()) == text_in_line &&
      line.ends_with(RESULT_TAIL)) {
    return {};
  }
  // Built only on failure; mismatch gives the first differing byte, or the shorter length when one
  // line is a prefix of the other.
  std::string expected = head;
  expected += text_in_line;
  expected += RESULT_TAIL;
  const auto differs = std::mismatch(line.begin(), line.end(), expected.begin(), expected.end());
  return "answer to id " + std::to_string(id) + " (" + std::to_string(line.size()) +
         " bytes, expected " + std::to_string(size) + ") differs at byte " +
         std::to_string(differs.first - line.begin()) + ": " + shown(line);
}

// The id of a response line, or -1.
int answer_id(std::string_view line) {
  if (!line.starts_with(RESPONSE_HEAD)) return -1;
  int id = -1;
  const char* from = line.data() + RESPONSE_HEAD.size();
  // from_chars stops at the comma after the digits; with no digits, id stays -1.
  std::from_chars(from, line.data() + line.size(), id);
  return id;
}

double micros(Clock::duration elapsed) {
  return std::chrono::duration<double, std::micro>(elapsed).count();
}

}  // namespace

std::string initialize_request() {
  return R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":)"
         R"("2025-11-25","capabilities":{},"clientInfo":{"name":"e2e-bench","version":"1.0"}}})"
         "\n";
}

bool is_initialize_response(const std::string& line) {
  // Only this prefix is checked; the rest of the result is not inspected.
  return line.starts_with(R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":")");
}

std::expected<void, std::string> PlovaneDriver::handshake() {
  std::string answer;
  if (!server_.write(initialize_request()) ||
      !server_.read_line(answer, Clock::now() + ONE_CALL_BOUND)) {
    return std::unexpected("no answer to initialize");
  }
  if (!is_initialize_response(answer)) {
    return std::unexpected("unexpected answer to initialize: " + shown(answer));
  }
  if (!server_.write(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                     "\n")) {
    return std::unexpected("the server stopped reading");
  }
  // Tool calls start at 2, because 1 went to initialize.
  next_id_ = 2;
  return {};
}

bool PlovaneDriver::call(const std::string& request, std::string& answer) {
  // The next line is taken as the answer; if it belongs to another id, check_answer rejects it.
  return server_.write(request) && server_.read_line(answer, Clock::now() + ONE_CALL_BOUND);
}

std::expected<SequentialFigures, std::string> PlovaneDriver::sequential(const Workload& work) {
  const std::string text = current_user_text_in_line();
  std::string answer;
  // Warm-up answers are checked at once, since they are not timed.
  for (std::size_t call_number = 0; call_number < work.warm_up; ++call_number) {
    const int id = next_id_++;
    if (!call(current_user_call(id), answer)) return std::unexpected("no answer in warm-up");
    if (auto wrong = check_answer(answer, id, text); !wrong.empty()) {
      return std::unexpected(wrong);
    }
  }
  // Building requests before timing keeps string work out of the latencies; next_id_ advances only
  // after the answers are checked.
  std::vector<std::string> requests;
  for (std::size_t i = 0; i < work.sequential; ++i)
    requests.push_back(current_user_call(next_id_ + static_cast<int>(i)));
  std::vector<std::string> answers(work.sequential);
  std::vector<double> latencies;
  latencies.reserve(work.sequential);
  // CPU is read just around the timed loop, so it counts only the measured calls.
  const auto cpu_before = process_cpu_seconds(server_.pid());
  for (std::size_t i = 0; i < work.sequential; ++i) {
    const auto start = Clock::now();
    if (!call(requests[i], answers[i])) {
      return std::unexpected("no answer to a sequential call");
    }
    latencies.push_back(micros(Clock::now() - start));
  }
  const auto cpu_after = process_cpu_seconds(server_.pid());
  for (std::size_t i = 0; i < work.sequential; ++i) {
    if (auto wrong = check_answer(answers[i], next_id_ + static_cast<int>(i), text);
        !wrong.empty()) {
      return std::unexpected(wrong);
    }
  }
  next_id_ += static_cast<int>(work.sequential);
  // A failed CPU reading is reported only after every answer has passed.
  if (!cpu_before || !cpu_after) return std::unexpected("cannot read the server's CPU time");
  return SequentialFigures{
      .p50_us = percentile(latencies, 50),
      .p99_us = percentile(latencies, 99),
      .cpu_us_per_call = (*cpu_after - *cpu_before) * 1e6 / static_cast<double>(work.sequential)};
}

std::expected<double, std::string> PlovaneDriver::in_flight_calls_per_second(const Workload& work) {
  const std::string text = current_user_text_in_line();
  const int first = next_id_;
  const std::size_t total = work.in_flight_calls;
  std::vector<std::string> requests;
  for (std::size_t i = 0; i < total; ++i)
    requests.push_back(current_user_call(first + static_cast<int>(i)));
  std::vector<std::string> answers(total);
  const auto start = Clock::now();
  const auto deadline = start + IN_FLIGHT_BOUND;
  std::size_t sent = 0;
  // Fills the window first: with in_flight 8 and 100 calls, 8 go out.
  for (; sent < std::min(work.in_flight, total); ++sent) {
    if (!server_.write(requests[sent])) return std::unexpected("the server stopped reading");
  }
  // Each answer read releases one more request, keeping the window full until all are sent;
  // answers are stored in arrival order.
  for (std::size_t received = 0; received < total; ++received) {
    if (!server_.read_line(answers[received], deadline)) {
      return std::unexpected("only " + std::to_string(received) + " of " + std::to_string(total) +
                             " in-flight calls answered in time");
    }
    if (sent < total && !server_.write(requests[sent++])) {
      return std::unexpected("the server stopped reading");
    }
  }
  // Time stops at the last answer, before any checking.
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  next_id_ += static_cast<int>(total);
  std::vector<bool> seen(total, false);
  for (const auto& answer : answers) {
    const int id = answer_id(answer);
    const auto slot = static_cast<std::size_t>(id - first);
    // A non-response line gives -1 and fails id < first; seen rejects repeats, so with exactly
    // total answers each id appears once.
    if (id < first || slot >= total || seen[slot]) {
      return std::unexpected("unexpected or repeated answer: " + shown(answer));
    }
    seen[slot] = true;
    if (auto wrong = check_answer(answer, id, text); !wrong.empty()) return std::unexpected(wrong);
  }
  return static_cast<double>(total) / seconds;
}

std::expected<double, std::string> PlovaneDriver::large_median_ms(const Workload& work) {
  const std::string text = listed_users_text_in_line();
  std::string answer;
  std::vector<double> times;
  for (std::size_t call_number = 0; call_number < work.large_calls; ++call_number) {
    const int id = next_id_++;
    const std::string request = list_users_call(id);
    const auto start = Clock::now();
    if (!call(request, answer)) return std::unexpected("no answer to list_users");
    // Microseconds divided by 1000 give milliseconds; each answer is checked after its own timing.
    times.push_back(micros(Clock::now() - start) / 1000);
    if (auto wrong = check_answer(answer, id, text); !wrong.empty()) return std::unexpected(wrong);
  }
  return median(times);
}

}  // namespace plv::e2e_bench
