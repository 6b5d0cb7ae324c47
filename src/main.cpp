#include <asio/co_spawn.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/strand.hpp>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/fatal.h"
#include "platform/log/write_all.h"
#include "src/startup/run_server.h"
#include "src/startup/startup_error.h"

namespace {

using Outcome = std::expected<void, plovane::StartupError>;

unsigned worker_count() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

// The runtime: one io_context run by a thread per core. Threads are never joined: the process
// ends with _Exit, since the input reader may still be blocked in a read of standard input.
struct Runtime {
  asio::io_context io;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::vector<std::thread> threads;

  explicit Runtime(unsigned workers) : io(static_cast<int>(workers)) {
    work.emplace(io.get_executor());
    for (unsigned i = 0; i < workers; ++i) {
      threads.emplace_back([this] {
        try {
          io.run();
        } catch (const std::exception& e) {
          plv::fatal(std::string("a handler of the runtime threw: ") + e.what());
        }
      });
    }
  }
};

std::unique_ptr<Runtime> build_runtime() {
  try {
    return std::make_unique<Runtime>(worker_count());
  } catch (const std::exception&) {
    plv::fatal("Failed building the Runtime");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A peer that closes its end of a pipe must not kill the process: writes fail instead.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);

  auto runtime = build_runtime();
  std::promise<Outcome> finished;
  auto outcome_of_run = finished.get_future();
  asio::co_spawn(asio::make_strand(runtime->io),
                 plovane::run_server(std::move(arguments), runtime->io.get_executor()),
                 [&finished](std::exception_ptr error, Outcome outcome) {
                   if (error) plv::fatal("the server task ended by an exception");
                   finished.set_value(std::move(outcome));
                 });
  const Outcome outcome = outcome_of_run.get();

  int status = 0;
  if (!outcome) {
    (void)plv::log::write_all(2, "Error: " + plovane::error_report(outcome.error()));
    status = 1;
  }
  std::_Exit(status);
}
