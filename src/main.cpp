#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/fatal.h"
#include "platform/log/logger.h"
#include "src/startup/descriptor_modes.h"
#include "src/startup/ending_signals.h"
#include "src/startup/memory_tuning.h"
#include "src/startup/run_server.h"
#include "src/startup/standard_descriptors.h"
#include "src/startup/startup_error.h"

namespace {

using Outcome = std::expected<void, plovane::StartupError>;

// The one event loop, run by the main thread.
std::unique_ptr<asio::io_context> build_runtime() {
  try {
    return std::make_unique<asio::io_context>(1);
  } catch (const std::exception&) {
    plv::fatal("Failed building the Runtime");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a descriptor, touches standard input and output, or starts a thread:
  // no descriptor takes the number of a closed standard one, the event loop changes the mode of
  // no description it shares with whoever started it, and, where it must share one, the mode it
  // came with is handed back however the process ends.
  plovane::open_closed_standard_descriptors();
  plovane::own_standard_descriptions();
  plovane::record_descriptor_modes();
  plovane::restore_modes_on_ending_signals();
  plovane::tune_memory_allocator();
  // A peer that closes its end of a pipe must not kill the process: writes fail instead.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);

  auto loop = build_runtime();
  std::optional<Outcome> outcome;
  asio::co_spawn(*loop, plovane::run_server(std::move(arguments)),
                 [&](std::exception_ptr error, Outcome result) {
                   if (error) plv::fatal("the server task ended by an exception");
                   outcome = std::move(result);
                   // The output has ended at a line boundary already (run_server waits for
                   // that); requests abandoned still running are not waited for.
                   loop->stop();
                 });
  try {
    loop->run();
  } catch (const std::exception& e) {
    plv::fatal(std::string("a handler of the runtime threw: ") + e.what());
  }
  if (!outcome) plv::fatal("the event loop ran out of work before the server ended");
  plovane::restore_descriptor_modes();

  int status = 0;
  std::string last_words;
  if (!*outcome) {
    last_words = "Error: " + plovane::error_report(outcome->error());
    status = 1;
  }
  // The log's last lines and the report, after them: a bounded wait, whatever standard error does.
  (void)plv::log::finish(last_words);
  // Nothing is torn down: threads of the HTTP client may still be in flight. No write to standard
  // output is cut by this, unless the peer stopped taking bytes in the middle of a line.
  std::_Exit(status);
}
