/*
 * Reads one KiB figure from a process's /proc status file by finding the line that starts with its
 * name and a colon.
 */
#include "tests/e2e/harness/process_status.h"

#include <fstream>

namespace e2e {

std::optional<std::size_t> status_kib(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // stoul skips the spaces after the colon and stops at " kB", so "VmHWM:   5120 kB" gives 5120.
    if (line.starts_with(name + ":")) return std::stoul(line.substr(name.size() + 1));
  }
  return std::nullopt;
}

}  // namespace e2e
