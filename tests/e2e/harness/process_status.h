#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

namespace e2e {

// A figure of /proc/<pid>/status in KiB ("VmRSS", "VmHWM"); nothing once the process is gone.
[[nodiscard]] std::optional<std::size_t> status_kib(pid_t pid, const std::string& name);

// Whether memory figures say anything of the server: a sanitizer build keeps freed memory aside
// on purpose.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool MEMORY_MEASURED = false;
#else
inline constexpr bool MEMORY_MEASURED = true;
#endif

}  // namespace e2e
