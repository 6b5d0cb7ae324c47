#include "platform/mcp/output.h"

#include <asio/buffer.hpp>
#include <asio/error.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>
#include <deque>
#include <utility>
#include <vector>

#include "platform/log/logger.h"

namespace plv::mcp {

namespace {

// Lines gathered into one write: many short responses cost one system call, not one each.
constexpr std::size_t MAX_GATHERED_LINES = 64;

}  // namespace

struct Output::State : std::enable_shared_from_this<State> {
  State(const asio::any_io_executor& executor, int fd, memory::Budget& budget)
      : stream(executor), linger_timer(executor), budget(budget) {
    // A descriptor that cannot be taken on fails the first write, as writing it would have.
    stream.assign(fd, unusable);
  }
  ~State() {
    if (stream.is_open()) (void)stream.release();
    budget.give_back(unwritten);
  }

  // The unwritten bytes go up and down with the budget's charge.
  void add_unwritten(std::size_t bytes) {
    unwritten += bytes;
    budget.take(bytes);
  }
  void remove_unwritten(std::size_t bytes) {
    unwritten -= bytes;
    budget.give_back(bytes);
  }

  void queue(std::string line) {
    add_unwritten(line.size());
    lines.push_back(std::move(line));
    write_more();
  }

  void write_more() {
    if (writing || lines.empty()) return;
    if (unusable) {
      failed();
      return;
    }
    std::vector<asio::const_buffer> buffers;
    while (!lines.empty() && in_flight.size() < MAX_GATHERED_LINES) {
      in_flight.push_back(std::move(lines.front()));
      lines.pop_front();
    }
    buffers.reserve(in_flight.size());
    for (const auto& line : in_flight) buffers.push_back(asio::buffer(line));
    writing = true;
    asio::async_write(
        stream, buffers,
        [self = shared_from_this()](asio::error_code error, std::size_t) { self->written(error); });
  }

  void written(asio::error_code error) {
    writing = false;
    std::size_t done = 0;
    for (const auto& line : in_flight) done += line.size();
    in_flight.clear();
    remove_unwritten(done);
    // Aborted only when the linger time ran out, which dropped the rest already.
    if (error && error != asio::error::operation_aborted) failed();
    if (progress) progress();
    if (!lines.empty()) {
      write_more();
    } else if (unwritten == 0) {
      linger_timer.cancel();
    }
  }

  void failed() {
    log::error("plv::mcp", "writing to standard output failed; later responses are dropped");
    unusable = asio::error::broken_pipe;
    accepting = false;
    drop_queued();
  }

  void drop_queued() {
    std::size_t dropped = 0;
    for (const auto& line : lines) dropped += line.size();
    lines.clear();
    remove_unwritten(dropped);
    if (progress) progress();
  }

  asio::posix::stream_descriptor stream;
  asio::error_code unusable;
  asio::steady_timer linger_timer;
  std::deque<std::string> lines;
  std::vector<std::string> in_flight;  // the lines of the write in progress
  std::size_t unwritten = 0;
  memory::Budget& budget;
  std::function<void()> progress;
  bool accepting = true;
  bool writing = false;
};

Output::Output(const asio::any_io_executor& executor, int fd,
               std::chrono::steady_clock::duration linger, memory::Budget& budget)
    : state_(std::make_shared<State>(executor, fd, budget)), linger_(linger) {}

Output::~Output() {
  state_->progress = nullptr;
  state_->accepting = false;
  if (state_->unwritten == 0) return;
  // An owner that did not wait for its lines, nor close the output, still meant them to go out:
  // the pending write keeps the state alive, and the timer gives up on the rest.
  state_->linger_timer.expires_after(linger_);
  state_->linger_timer.async_wait([state = state_](asio::error_code error) {
    if (error) return;
    state->drop_queued();
    asio::error_code ignored;
    state->stream.cancel(ignored);
  });
}

void Output::write_line(std::string line) {
  if (!state_->accepting) return;
  line += '\n';
  state_->queue(std::move(line));
}

void Output::seal() { state_->accepting = false; }

void Output::close() {
  state_->accepting = false;
  state_->drop_queued();
}

std::size_t Output::unwritten_bytes() const { return state_->unwritten; }

void Output::on_progress(std::function<void()> progress) { state_->progress = std::move(progress); }

}  // namespace plv::mcp
