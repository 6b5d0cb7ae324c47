#include "platform/mcp/output.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/log/logger.h"
#include "platform/log/write_all.h"

namespace plv::mcp {

struct Output::State {
  struct Waiter {
    std::size_t bytes;
    std::function<void()> ready;
  };

  explicit State(int fd) : fd(fd) {}

  // Calls and forgets the waiters whose bound is met. Under the lock.
  void wake_waiters() {
    std::erase_if(waiters, [this](const Waiter& waiter) {
      if (unwritten > waiter.bytes) return false;
      waiter.ready();
      return true;
    });
  }

  // Forgets every queued line. Under the lock.
  void drop_queued() {
    for (const auto& line : lines) unwritten -= line.size();
    lines.clear();
    wake_waiters();
  }

  const int fd;
  mutable std::mutex mutex;
  std::condition_variable wake;  // for the thread: a line is queued, or it is to stop
  std::condition_variable idle;  // for the destructor: nothing is left unwritten
  std::deque<std::string> lines;
  std::size_t unwritten = 0;
  std::vector<Waiter> waiters;
  bool accepting = true;
  bool writing = false;  // the thread is in a write, outside the lock
  bool stopping = false;
};

namespace {

void write_lines(std::shared_ptr<Output::State> state) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    state->wake.wait(lock, [&] { return state->stopping || !state->lines.empty(); });
    if (state->stopping) return;
    std::string line = std::move(state->lines.front());
    state->lines.pop_front();
    state->writing = true;
    lock.unlock();
    const bool written = log::write_all(state->fd, line);
    if (!written) {
      log::error("plv::mcp", "writing to standard output failed; later responses are dropped");
    }
    lock.lock();
    state->writing = false;
    state->unwritten -= line.size();
    if (!written) {
      state->accepting = false;
      state->drop_queued();
    }
    state->wake_waiters();
    if (state->unwritten == 0) state->idle.notify_all();
  }
}

}  // namespace

Output::Output(int fd, std::chrono::steady_clock::duration linger)
    : state_(std::make_shared<State>(fd)), linger_(linger) {
  thread_ = std::thread(write_lines, state_);
}

Output::~Output() {
  bool busy = false;
  {
    std::unique_lock lock(state_->mutex);
    state_->accepting = false;
    state_->waiters.clear();
    // An owner that did not wait for its lines, nor close the output, still meant them to go out.
    state_->idle.wait_for(lock, linger_, [&] { return state_->unwritten == 0; });
    state_->stopping = true;
    state_->drop_queued();
    busy = state_->writing;
  }
  state_->wake.notify_one();
  // A thread outside a write sees `stopping` at once; one inside may stay there for as long as
  // the peer does not read.
  if (busy) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

void Output::write_line(std::string line) {
  line += '\n';
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->accepting) return;
    state_->unwritten += line.size();
    state_->lines.push_back(std::move(line));
  }
  state_->wake.notify_one();
}

void Output::seal() {
  std::lock_guard lock(state_->mutex);
  state_->accepting = false;
}

void Output::close() {
  std::lock_guard lock(state_->mutex);
  state_->accepting = false;
  state_->drop_queued();
}

std::size_t Output::unwritten_bytes() const {
  std::lock_guard lock(state_->mutex);
  return state_->unwritten;
}

bool Output::when_unwritten_at_most(std::size_t bytes, std::function<void()> ready) {
  std::lock_guard lock(state_->mutex);
  if (state_->unwritten <= bytes) return false;
  state_->waiters.push_back({.bytes = bytes, .ready = std::move(ready)});
  return true;
}

}  // namespace plv::mcp
