#pragma once

#include <sys/types.h>

#include <optional>

namespace e2e_bench {

// The CPU time (user + system, every thread) a process has used so far, in seconds, from
// /proc/<pid>/stat.
[[nodiscard]] std::optional<double> process_cpu_seconds(pid_t pid);

// The same for a process and its children together (a server's master and its workers).
[[nodiscard]] std::optional<double> process_and_children_cpu_seconds(pid_t pid);

// The minor page faults a process has taken so far (every thread), from /proc/<pid>/stat; 0 for
// the process itself.
[[nodiscard]] std::optional<long> minor_page_faults(pid_t pid);

// The peak resident set (VmHWM) of a running process, in kB, from /proc/<pid>/status; 0 for
// the process itself.
[[nodiscard]] std::optional<long> peak_resident_kb(pid_t pid);

}  // namespace e2e_bench
