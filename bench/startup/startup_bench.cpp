// How fast the server is ready and how much memory it holds:
//   SpawnToInitializeResponse  time from spawning the process to reading its initialize
//                              response (one run per repetition; see the median)
//   PeakMemoryAfterPings       VmHWM of the process after the handshake and 500 pings, and
//                              the round trip of one ping
// Run: startup_bench --benchmark_repetitions=1 (the repetitions are set per benchmark).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

#include "tests/e2e/harness/plovane_process.h"

namespace {

using e2e::ChildProcess;
using e2e::Launch;
using e2e::PROMPTLY;

Launch quiet_launch() { return Launch{}.with("PLV_LOG", ""); }

// The peak resident set of a running process, in kB; -1 when it cannot be read.
long peak_resident_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

void end(ChildProcess& server) {
  server.close_input();
  (void)server.wait(PROMPTLY);
}

void SpawnToInitializeResponse(benchmark::State& state) {
  const std::string initialize = e2e::initialize_request();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto server = e2e::start_plovane(quiet_launch());
    server->send_line(initialize);
    const auto response = server->out().read_line(PROMPTLY);
    const auto stop = std::chrono::steady_clock::now();
    if (!response) {
      state.SkipWithError("no initialize response");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    end(*server);
  }
}
BENCHMARK(SpawnToInitializeResponse)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(101)
    ->ReportAggregatesOnly(true);

void PeakMemoryAfterPings(benchmark::State& state) {
  auto server = e2e::start_plovane(quiet_launch());
  if (!e2e::complete_handshake(*server)) {
    state.SkipWithError("no handshake");
    return;
  }
  int sent = 0;
  for (auto _ : state) {
    server->send_line(R"({"jsonrpc":"2.0","id":)" + std::to_string(sent++) +
                      R"(,"method":"ping"})");
    if (!server->out().read_line(PROMPTLY)) {
      state.SkipWithError("no ping response");
      break;
    }
  }
  state.counters["VmHWM_kB"] = static_cast<double>(peak_resident_kb(server->pid()));
  end(*server);
}
// A few hundred pings, then the peak resident set of the server.
BENCHMARK(PeakMemoryAfterPings)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
