#include <fcntl.h>

#include <array>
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
#include "src/startup/memory_tuning.h"
#include "src/startup/run_server.h"
#include "src/startup/startup_error.h"

namespace {

using Outcome = std::expected<void, plovane::StartupError>;

// The event loop puts standard input and output in non-blocking mode; the descriptions are
// shared with the peer (a terminal, say), so they are handed back as they came.
class DescriptorModes {
 public:
  DescriptorModes() {
    for (std::size_t fd = 0; fd < flags_.size(); ++fd) flags_[fd] = ::fcntl(int(fd), F_GETFL);
  }
  void restore() const {
    for (std::size_t fd = 0; fd < flags_.size(); ++fd) {
      if (flags_[fd] >= 0 && ::fcntl(int(fd), F_GETFL) != flags_[fd]) {
        (void)::fcntl(int(fd), F_SETFL, flags_[fd]);
      }
    }
  }

 private:
  std::array<int, 2> flags_{};
};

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
  plovane::tune_memory_allocator();
  // A peer that closes its end of a pipe must not kill the process: writes fail instead.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const DescriptorModes modes;

  auto loop = build_runtime();
  std::optional<Outcome> outcome;
  asio::co_spawn(*loop, plovane::run_server(std::move(arguments)),
                 [&](std::exception_ptr error, Outcome result) {
                   if (error) plv::fatal("the server task ended by an exception");
                   outcome = std::move(result);
                   // Requests abandoned, writes still pending: nothing more is waited for.
                   loop->stop();
                 });
  try {
    loop->run();
  } catch (const std::exception& e) {
    plv::fatal(std::string("a handler of the runtime threw: ") + e.what());
  }
  if (!outcome) plv::fatal("the event loop ran out of work before the server ended");
  modes.restore();

  int status = 0;
  std::string last_words;
  if (!*outcome) {
    last_words = "Error: " + plovane::error_report(outcome->error());
    status = 1;
  }
  // The log's last lines and the report, after them: a bounded wait, whatever standard error does.
  (void)plv::log::finish(last_words);
  // Nothing is torn down: threads of the HTTP client may still be in flight.
  std::_Exit(status);
}
