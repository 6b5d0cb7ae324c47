/*
 * Reads a process's CPU time, minor page faults and peak resident set straight from the Linux
 * /proc files, with pid 0 standing for the calling process. The two stat readers share one parser
 * that skips past the parenthesised command name and picks fields by their fixed numbers. The CPU
 * figure turns clock ticks into seconds. The children variant adds the CPU of each pid listed in
 * the task's children file.
 */
#include "bench/e2e/proc_stats.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>

namespace e2e_bench {

namespace {

// Pid 0 selects /proc/self, so a caller can measure the running process without knowing its pid.
std::string proc_file(pid_t pid, const char* name) {
  return "/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid)) + "/" + name;
}

// Numbered fields of /proc/<pid>/stat (minflt is field 10, utime 14, stime 15); none when one
// of them cannot be read.
template <std::size_t N>
std::optional<std::array<long, N>> stat_fields(pid_t pid, const std::array<int, N>& numbers) {
  std::ifstream file(proc_file(pid, "stat"));
  std::string text;
  if (!std::getline(file, text)) return std::nullopt;
  // The command name in parentheses may hold spaces; the fields after it are fixed, starting
  // with the state, field 3.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 1));
  std::array<long, N> values{};
  // Every slot starts at -1, so a field the loop never reached on a short line stays negative and
  // empties the result below.
  values.fill(-1);
  // Parsing stops at the highest field asked for: for {14, 15} it reads fields 3 through 15 and no
  // further.
  const int last = *std::max_element(numbers.begin(), numbers.end());
  std::string field;
  for (int number = 3; number <= last && fields >> field; ++number) {
    for (std::size_t i = 0; i < N; ++i) {
      if (numbers[i] == number) values[i] = std::stol(field);
    }
  }
  for (long value : values) {
    if (value < 0) return std::nullopt;
  }
  return values;
}

}  // namespace

std::optional<double> process_cpu_seconds(pid_t pid) {
  const auto times = stat_fields<2>(pid, {14, 15});
  if (!times) return std::nullopt;
  // utime and stime are counted in clock ticks, so dividing by the tick rate gives seconds: 250 +
  // 50 ticks at 100 per second is 3.0 s.
  return static_cast<double>((*times)[0] + (*times)[1]) /
         static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::optional<long> minor_page_faults(pid_t pid) {
  const auto faults = stat_fields<1>(pid, {10});
  if (!faults) return std::nullopt;
  return (*faults)[0];
}

std::optional<double> process_and_children_cpu_seconds(pid_t pid) {
  auto total = process_cpu_seconds(pid);
  if (!total) return std::nullopt;
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  // The children file lists the direct children's pids separated by spaces. A child whose stat
  // cannot be read adds 0 instead of failing the whole total.
  for (pid_t child = 0; children >> child;) *total += process_cpu_seconds(child).value_or(0);
  return total;
}

std::optional<long> peak_resident_kb(pid_t pid) {
  std::ifstream status(proc_file(pid, "status"));
  std::string line;
  while (std::getline(status, line)) {
    // rfind at position 0 tests for the prefix. stol skips the spaces after "VmHWM:" and stops at
    // " kB", so "VmHWM:   10240 kB" yields 10240.
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return std::nullopt;
}

}  // namespace e2e_bench
