#pragma once

namespace plovane {

// Makes every catchable signal that ends the process by default (SIGINT and SIGTERM, the
// terminal's SIGHUP and SIGQUIT, the user, timer and limit signals, the faults, the real-time
// signals, and SIGABRT, with which every fatal stop and std::terminate end) hand back the
// descriptor modes first, then end the process by that same signal's default action, so that
// whoever started it sees what it always saw. A signal that is ignored or handled already keeps
// its disposition. The server's own listener for SIGINT and SIGTERM takes precedence while it
// runs.
void restore_modes_on_ending_signals();

// Calls restore_modes_on_ending_signals() when it goes. An asio::signal_set that stops listening
// puts a signal's default action back; one of these declared before the set outlives it.
class RestoreModesOnEndingSignalsLater {
 public:
  RestoreModesOnEndingSignalsLater() = default;
  ~RestoreModesOnEndingSignalsLater() { restore_modes_on_ending_signals(); }
  RestoreModesOnEndingSignalsLater(const RestoreModesOnEndingSignalsLater&) = delete;
  RestoreModesOnEndingSignalsLater& operator=(const RestoreModesOnEndingSignalsLater&) = delete;
};

}  // namespace plovane
