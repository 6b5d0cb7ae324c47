#include "src/startup/ending_signals.h"

#include <array>
#include <csignal>

#include "src/startup/descriptor_modes.h"

namespace plovane {

namespace {

constexpr std::array ENDING_SIGNALS = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};

void end_with_modes_restored(int number) {
  restore_descriptor_modes();
  // SA_RESETHAND has put the default action back already; the signal stays blocked while this
  // handler runs, so it takes effect, with that action, as soon as the handler returns. abort()
  // would also put the default back and raise SIGABRT again should this one return.
  (void)std::raise(number);
}

}  // namespace

void restore_modes_on_ending_signals() {
  for (const int number : ENDING_SIGNALS) {
    struct sigaction current {};
    if (::sigaction(number, nullptr, &current) != 0) continue;
    // Ignored by whoever started the process (a background job's SIGINT, nohup's SIGHUP), or
    // handled already: left as it is.
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = end_with_modes_restored;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    (void)::sigaction(number, &action, nullptr);
  }
}

}  // namespace plovane
