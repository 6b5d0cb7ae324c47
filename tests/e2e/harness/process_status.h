#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

namespace e2e {

// A figure of /proc/<pid>/status in KiB ("VmRSS", "VmHWM"); nothing once the process is gone.
[[nodiscard]] std::optional<std::size_t> status_kib(pid_t pid, const std::string& name);

// Whether memory figures say anything of the server: a sanitizer build keeps freed memory aside
// (AddressSanitizer) or shadows every byte with several more (ThreadSanitizer) on purpose, so
// under any sanitizer the figures are read but not held to a bound. The server is built with the
// same flags as the tests, so what this test program was built with tells.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool MEMORY_MEASURED = false;
#else
inline constexpr bool MEMORY_MEASURED = true;
#endif

}  // namespace e2e
