#include "bench/e2e/proc_stats.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace e2e_bench {

namespace {

std::string proc_file(pid_t pid, const char* name) {
  return "/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid)) + "/" + name;
}

}  // namespace

std::optional<double> process_cpu_seconds(pid_t pid) {
  std::ifstream file(proc_file(pid, "stat"));
  std::string text;
  if (!std::getline(file, text)) return std::nullopt;
  // The command name in parentheses may hold spaces; the fields after it are fixed: state is
  // field 3, utime field 14 and stime field 15.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  long utime = -1;
  long stime = -1;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) utime = std::stol(field);
    if (number == 15) stime = std::stol(field);
  }
  if (utime < 0 || stime < 0) return std::nullopt;
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::optional<double> process_and_children_cpu_seconds(pid_t pid) {
  auto total = process_cpu_seconds(pid);
  if (!total) return std::nullopt;
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  for (pid_t child = 0; children >> child;) *total += process_cpu_seconds(child).value_or(0);
  return total;
}

std::optional<long> peak_resident_kb(pid_t pid) {
  std::ifstream status(proc_file(pid, "status"));
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return std::nullopt;
}

}  // namespace e2e_bench
