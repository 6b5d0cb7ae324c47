/*
 * Speaks the same MCP exchange as the driver but offers smaller measuring steps to combine. calls
 * times a batch of identical tool calls and returns one time for each call; warm_up,
 * current_user_calls and list_users_calls wrap it, while cpu_seconds, peak_resident_kb and
 * page_faults read the server's figures by pid. in_flight_rate measures pipelined throughput.
 * handshake must run first and sets next_id_ to 2; each measuring method then reserves its block
 * of ids before sending, so ids are not reused even after a failed run. Every answer must match
 * the expected line byte for byte.
 */
#include "bench/e2e/plovane_side.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "bench/e2e/proc_stats.h"
#include "bench/e2e/tracker_data.h"

namespace e2e_bench {

namespace {

// Generous bounds, reached only when the server fails.
constexpr auto ONE_CALL_BOUND = std::chrono::seconds(30);
// Covers the whole in-flight run rather than each call.
constexpr auto IN_FLIGHT_BOUND = std::chrono::seconds(120);

// Also begins each request; answer_id parses the number that follows it.
constexpr std::string_view RESPONSE_HEAD = R"({"jsonrpc":"2.0","id":)";
constexpr std::string_view RESULT_HEAD = R"(,"result":{"content":[{"type":"text","text":")";
constexpr std::string_view RESULT_TAIL = R"("}],"isError":false}})";

// Each request is one line, ended by the newline that frames it.
std::string call_line(int id, std::string_view tool, std::string_view arguments) {
  return std::string(RESPONSE_HEAD) + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":")" + std::string(tool) + R"(","arguments":)" +
         std::string(arguments) + "}}\n";
}

// Limits quoted text to 300 bytes plus "..." in error messages.
std::string shown(std::string_view line) {
  constexpr std::size_t SHOWN = 300;
  return std::string(line.substr(0, SHOWN)) + (line.size() > SHOWN ? "..." : "");
}

// "" when `line` is exactly the successful answer with this id and text; otherwise what is
// wrong with it.
std::string check_answer(std::string_view line, int id, std::string_view text_in_line) {
  const std::string head =
      std::string(RESPONSE_HEAD) + std::to_string(id) + std::string(RESULT_HEAD);
  // Matching size, head and tail leave only the middle text to compare, so success builds no
  // expected line.
  const std::size_t size = head.size() + text_in_line.size() + RESULT_TAIL.size();
  if (line.size() == size && line.starts_with(head) &&
      line.substr(head.size(), text_in_line.size()) == text_in_line &&
      line.ends_with(RESULT_TAIL)) {
    return {};
  }
  // Built only on failure; mismatch stops at the first difference or at the end of the shorter
  // line.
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
  // Parsing stops at the comma after the digits; with none, id stays -1.
  std::from_chars(line.data() + RESPONSE_HEAD.size(), line.data() + line.size(), id);
  return id;
}

constexpr std::string_view CURRENT_USER = "get_current_user";
constexpr std::string_view NO_ARGUMENTS = "{}";
constexpr std::string_view LIST_USERS = "list_users";
// The same fixed top is used for both framings.
constexpr std::string_view LIST_USERS_ARGUMENTS = R"({"top":20000})";
// The same list asked with the query that the stand-in tracker answers chunked.
const std::string CHUNKED_LIST_USERS_ARGUMENTS =
    R"({"top":20000,"query":")" + std::string(CHUNKED_QUERY) + R"("})";

}  // namespace

std::string initialize_request() {
  return R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":)"
         R"("2025-11-25","capabilities":{},"clientInfo":{"name":"e2e-bench","version":"1.0"}}})"
         "\n";
}

bool is_initialize_response(const std::string& line) {
  // Checks the id and the presence of a protocol version only.
  return line.starts_with(R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":")");
}

std::expected<void, std::string> PlovaneSide::handshake() {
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
  // Ids 2 onward go to tool calls, since 1 was used by initialize.
  next_id_ = 2;
  return {};
}

// unit_us divides each time in microseconds: 1 keeps microseconds, 1000 gives milliseconds.
std::expected<std::vector<double>, std::string> PlovaneSide::calls(std::size_t count,
                                                                   std::string_view tool,
                                                                   std::string_view arguments,
                                                                   std::string_view text_in_line,
                                                                   double unit_us) {
  // The ids are reserved at once, so a failed batch still moves later batches past them.
  const int first = next_id_;
  next_id_ += static_cast<int>(count);
  std::vector<std::string> requests;
  for (std::size_t i = 0; i < count; ++i) {
    requests.push_back(call_line(first + static_cast<int>(i), tool, arguments));
  }
  // Small answers are kept to be checked after the timing; a large one is checked at once
  // (after its own timing), so that only one is held.
  const bool keep = text_in_line.size() < 4096;
  // With keep false, one slot is reused and read_line reuses its capacity; the split is at 4096
  // bytes of expected text.
  std::vector<std::string> answers(keep ? count : 1);
  std::vector<double> times;
  times.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string& answer = answers[keep ? i : 0];
    // Each time covers both the write and the read of its answer.
    const auto start = Clock::now();
    if (!server_.write(requests[i]) || !server_.read_line(answer, Clock::now() + ONE_CALL_BOUND)) {
      return std::unexpected("no answer to a " + std::string(tool) + " call");
    }
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                    unit_us);
    if (!keep) {
      if (auto wrong = check_answer(answer, first + static_cast<int>(i), text_in_line);
          !wrong.empty()) {
        return std::unexpected(wrong);
      }
    }
  }
  // Runs only when answers were kept, after all timing is done.
  for (std::size_t i = 0; keep && i < count; ++i) {
    if (auto wrong = check_answer(answers[i], first + static_cast<int>(i), text_in_line);
        !wrong.empty()) {
      return std::unexpected(wrong);
    }
  }
  return times;
}

std::expected<void, std::string> PlovaneSide::warm_up(std::size_t count) {
  // The times are dropped; only errors matter here.
  auto done = calls(count, CURRENT_USER, NO_ARGUMENTS, current_user_text_in_line(), 1);
  if (!done) return std::unexpected(done.error());
  return {};
}

std::expected<std::vector<double>, std::string> PlovaneSide::current_user_calls(std::size_t count) {
  return calls(count, CURRENT_USER, NO_ARGUMENTS, current_user_text_in_line(), 1);
}

std::expected<std::vector<double>, std::string> PlovaneSide::list_users_calls(std::size_t count,
                                                                              Framing framing) {
  // Chunked changes only the arguments; the expected text is the same, so both framings must give
  // the same line.
  return calls(count, LIST_USERS,
               framing == Framing::Chunked ? CHUNKED_LIST_USERS_ARGUMENTS : LIST_USERS_ARGUMENTS,
               listed_users_text_in_line(), 1000);
}

std::expected<double, std::string> PlovaneSide::cpu_seconds() {
  // A single reading; a per-call figure needs one reading before the calls and one after.
  auto seconds = process_cpu_seconds(server_.pid());
  if (!seconds) return std::unexpected("cannot read plovane's CPU time");
  return *seconds;
}

std::expected<long, std::string> PlovaneSide::peak_resident_kb() {
  auto kb = e2e_bench::peak_resident_kb(server_.pid());
  if (!kb) return std::unexpected("cannot read plovane's peak resident memory");
  return *kb;
}

std::expected<long, std::string> PlovaneSide::page_faults() {
  auto faults = minor_page_faults(server_.pid());
  if (!faults) return std::unexpected("cannot read plovane's page faults");
  return *faults;
}

// Keeps up to in_flight calls outstanding; for example 4 of 100 first, then one more per answer.
std::expected<double, std::string> PlovaneSide::in_flight_rate(std::size_t total,
                                                               std::size_t in_flight) {
  const std::string text = current_user_text_in_line();
  const int first = next_id_;
  next_id_ += static_cast<int>(total);
  std::vector<std::string> requests;
  for (std::size_t i = 0; i < total; ++i) {
    requests.push_back(call_line(first + static_cast<int>(i), CURRENT_USER, NO_ARGUMENTS));
  }
  std::vector<std::string> answers(total);
  const auto start = Clock::now();
  const auto deadline = start + IN_FLIGHT_BOUND;
  std::size_t sent = 0;
  // Builds the window; if in_flight is greater than total, all are sent at once.
  for (; sent < std::min(in_flight, total); ++sent) {
    if (!server_.write(requests[sent])) return std::unexpected("the server stopped reading");
  }
  for (std::size_t received = 0; received < total; ++received) {
    // Answers may arrive in any order; they are matched to ids after timing.
    if (!server_.read_line(answers[received], deadline)) {
      return std::unexpected("only " + std::to_string(received) + " of " + std::to_string(total) +
                             " in-flight calls answered in time");
    }
    if (sent < total && !server_.write(requests[sent++])) {
      return std::unexpected("the server stopped reading");
    }
  }
  // Time stops at the last answer, before validation.
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<bool> seen(total, false);
  for (const auto& answer : answers) {
    const int id = answer_id(answer);
    const auto slot = static_cast<std::size_t>(id - first);
    // A line without a response head gives -1 and fails; seen rejects repeats, so passing means
    // each id answered once.
    if (id < first || slot >= total || seen[slot]) {
      return std::unexpected("unexpected or repeated answer: " + shown(answer));
    }
    seen[slot] = true;
    if (auto wrong = check_answer(answer, id, text); !wrong.empty()) return std::unexpected(wrong);
  }
  // Calls per second over the whole run, for example 10000 calls in 2 s gives 5000.
  return static_cast<double>(total) / seconds;
}

}  // namespace e2e_bench
