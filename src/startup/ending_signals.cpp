#include "src/startup/ending_signals.h"

#include <array>
#include <csignal>

#include "src/startup/descriptor_modes.h"

namespace plovane {

namespace {

// Every signal whose default action ends the process and that a handler can catch: asked for
// (INT, TERM, HUP, QUIT, the user and timer signals, PWR), a limit reached (XCPU, XFSZ), a
// fault (SEGV, BUS, FPE, ILL, TRAP, SYS, STKFLT) and ABRT, with which every fatal stop and
// std::terminate end. The real-time signals, which end it too, follow.
constexpr std::array ENDING_SIGNALS = {
    SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGABRT, SIGUSR1, SIGUSR2,
    SIGALRM, SIGVTALRM, SIGPROF, SIGPWR,  SIGIO,   SIGXCPU, SIGXFSZ,
    SIGSEGV, SIGBUS,    SIGFPE,  SIGILL,  SIGTRAP, SIGSYS,  SIGSTKFLT,
};

void end_with_modes_restored(int number) {
  restore_descriptor_modes();
  // SA_RESETHAND has put the default action back already; the signal stays blocked while this
  // handler runs, so it takes effect, with that action, as soon as the handler returns. abort()
  // would also put the default back and raise SIGABRT again should this one return; a fault
  // comes again from the instruction that made it.
  (void)std::raise(number);
}

void restore_modes_on(int number) {
  struct sigaction current {};
  if (::sigaction(number, nullptr, &current) != 0) return;
  // Ignored by whoever started the process (a background job's SIGINT, nohup's SIGHUP), or
  // handled already (a sanitizer's fault handlers): left as it is.
  if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction action {};
  action.sa_handler = end_with_modes_restored;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  (void)::sigaction(number, &action, nullptr);
}

}  // namespace

void restore_modes_on_ending_signals() {
  for (const int number : ENDING_SIGNALS) restore_modes_on(number);
  // The C library keeps the first few for itself and starts SIGRTMIN past them.
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) restore_modes_on(number);
}

}  // namespace plovane
