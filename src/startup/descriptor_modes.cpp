#include "src/startup/descriptor_modes.h"

#include <fcntl.h>

#include <array>
#include <atomic>

namespace plovane {

namespace {

// Lock-free atomics, so a signal handler on any thread reads them safely; -1: not recorded.
constinit std::array<std::atomic<int>, 2> recorded_flags = {-1, -1};

}  // namespace

void record_descriptor_modes() {
  for (std::size_t fd = 0; fd < recorded_flags.size(); ++fd) {
    recorded_flags[fd].store(::fcntl(static_cast<int>(fd), F_GETFL), std::memory_order_relaxed);
  }
}

void restore_descriptor_modes() noexcept {
  static_assert(std::atomic<int>::is_always_lock_free);
  for (std::size_t fd = 0; fd < recorded_flags.size(); ++fd) {
    const int flags = recorded_flags[fd].load(std::memory_order_relaxed);
    const int descriptor = static_cast<int>(fd);
    if (flags >= 0 && ::fcntl(descriptor, F_GETFL) != flags) {
      (void)::fcntl(descriptor, F_SETFL, flags);
    }
  }
}

}  // namespace plovane
