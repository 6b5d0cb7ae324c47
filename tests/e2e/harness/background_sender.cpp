/*
 * Writes all requests to the server on a thread of its own, started last since thread_ is declared
 * last; join says whether every byte went.
 */
#include "tests/e2e/harness/background_sender.h"

#include <signal.h>

#include <utility>

namespace e2e {

BackgroundSender::BackgroundSender(ChildProcess& server, std::string requests)
    : server_(server),
      requests_(std::move(requests)),
      thread_([this] { written_ = server_.write(requests_); }) {}

BackgroundSender::~BackgroundSender() {
  if (!joined_) {
    // A kill fails the pending write, so this join ends.
    server_.send_signal(SIGKILL);
    thread_.join();
  }
}

bool BackgroundSender::join() {
  thread_.join();
  joined_ = true;
  return written_;
}

}  // namespace e2e
