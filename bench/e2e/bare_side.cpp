/*
 * Drives a copy of this program, started in its "bare" mode, as a Side. Each method turns into one
 * command line sent through the PipeProcess. ask then reads one answer line within COMMAND_BOUND
 * and requires "ok" followed by exactly the expected count of numbers.
 */
#include "bench/e2e/bare_side.h"

#include <chrono>
#include <sstream>

namespace e2e_bench {

namespace {

// Generous: the longest command is a figure of several thousand calls.
constexpr auto COMMAND_BOUND = std::chrono::seconds(300);

}  // namespace

// The child is this same executable, reached through /proc/self/exe and given "bare", the URL and
// the token; its standard error goes to error_file.
BareSide::BareSide(const std::string& url, const std::string& token, const std::string& error_file)
    : process_("/proc/self/exe", {"bare", url, token}, {}, error_file) {}

std::expected<std::vector<double>, std::string> BareSide::ask(const std::string& command,
                                                              std::size_t numbers) {
  std::string answer;
  // A failed write and no line before the bound both count as no answer.
  if (!process_.write(command + "\n") ||
      !process_.read_line(answer, Clock::now() + COMMAND_BOUND)) {
    return std::unexpected("no answer to " + command);
  }
  std::istringstream words(answer);
  std::string status;
  words >> status;
  // An "error ..." answer is passed on whole, prefixed by the command.
  if (status != "ok") return std::unexpected(command + ": " + answer);
  std::vector<double> values;
  // Reads numbers up to the first token that is not one. A count other than `numbers` is an error,
  // so "ok" followed by stray text fails too.
  for (double value = 0; words >> value;) values.push_back(value);
  if (values.size() != numbers) return std::unexpected(command + ": unexpected answer " + answer);
  return values;
}

std::expected<void, std::string> BareSide::warm_up(std::size_t calls) {
  // The warm-up answer carries no numbers, so zero are expected.
  auto done = ask("warm-up " + std::to_string(calls), 0);
  if (!done) return std::unexpected(done.error());
  return {};
}

std::expected<std::vector<double>, std::string> BareSide::current_user_calls(std::size_t calls) {
  return ask("current-user " + std::to_string(calls), calls);
}

std::expected<double, std::string> BareSide::cpu_seconds() {
  auto values = ask("cpu", 1);
  if (!values) return std::unexpected(values.error());
  return values->front();
}

std::expected<double, std::string> BareSide::in_flight_rate(std::size_t calls,
                                                            std::size_t in_flight) {
  auto values = ask("in-flight " + std::to_string(calls) + " " + std::to_string(in_flight), 1);
  if (!values) return std::unexpected(values.error());
  return values->front();
}

std::expected<std::vector<double>, std::string> BareSide::list_users_calls(std::size_t calls,
                                                                           Framing framing) {
  return ask(
      (framing == Framing::Chunked ? "list-users-chunked " : "list-users ") + std::to_string(calls),
      calls);
}

std::expected<long, std::string> BareSide::peak_resident_kb() {
  auto values = ask("peak", 1);
  if (!values) return std::unexpected(values.error());
  // The child sends -1 for a reading with no value, and it comes back here as -1.
  return static_cast<long>(values->front());
}

std::expected<long, std::string> BareSide::page_faults() {
  auto values = ask("faults", 1);
  if (!values) return std::unexpected(values.error());
  return static_cast<long>(values->front());
}

}  // namespace e2e_bench
