#include "platform/mcp/output.h"

#include <asio/buffer.hpp>
#include <asio/error.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <deque>
#include <utility>
#include <vector>

#include "platform/log/logger.h"

namespace plv::mcp {

namespace {

// Lines gathered into one write: many short responses cost one system call, not one each.
constexpr std::size_t MAX_GATHERED_LINES = 64;

}  // namespace

// The lines of a write are written with one write_some after another rather than one composed
// write: each partial write is seen (a peer that reads slowly is still making progress), and a
// stop can cut the write short at the end of the line it has reached.
struct Output::State : std::enable_shared_from_this<State> {
  State(const asio::any_io_executor& executor, int fd, memory::Budget& budget)
      : stream(executor), budget(budget) {
    // A descriptor that cannot be taken on fails the first write, as writing it would have.
    stream.assign(fd, unusable);
  }
  ~State() {
    if (stream.is_open()) (void)stream.release();
    budget.give_back(unwritten);
  }

  // The unwritten bytes go up and down with their charge to the budget.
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
    if (writing || given_up) return;
    if (current == in_flight.size()) {
      in_flight.clear();
      current = 0;
      offset = 0;
      if (lines.empty()) return;
      if (unusable) {
        failed();
        return;
      }
      while (!lines.empty() && in_flight.size() < MAX_GATHERED_LINES) {
        in_flight.push_back(std::move(lines.front()));
        lines.pop_front();
      }
    }
    // The strings stay in place until the write completes: in_flight is not touched meanwhile.
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(in_flight.size() - current);
    buffers.push_back(asio::buffer(in_flight[current]) + offset);
    for (std::size_t i = current + 1; i < in_flight.size(); ++i) {
      buffers.push_back(asio::buffer(in_flight[i]));
    }
    writing = true;
    stream.async_write_some(buffers,
                            [self = shared_from_this()](asio::error_code error, std::size_t bytes) {
                              self->written(error, bytes);
                            });
  }

  void written(asio::error_code error, std::size_t bytes) {
    writing = false;
    // Given up when the output was dropped: nobody counts on these lines any more.
    if (given_up) return;
    advance(bytes);
    // Aborted only by a stop, which asked for what follows.
    if (error && error != asio::error::operation_aborted) {
      drop_in_flight(current);
      failed();
    } else if (stopping) {
      // Past the line this write has cut, if it has cut one, nothing is begun.
      drop_in_flight(offset > 0 ? current + 1 : current);
    }
    if (progress) progress();
    write_more();
  }

  // Counts `bytes` more as taken by the descriptor, through the lines of the write in progress.
  void advance(std::size_t bytes) {
    remove_unwritten(bytes);
    taken += bytes;
    while (bytes > 0) {
      const std::size_t left = in_flight[current].size() - offset;
      if (bytes < left) {
        offset += bytes;
        return;
      }
      bytes -= left;
      ++current;
      offset = 0;
    }
  }

  // Drops the lines of the write in progress from `first` on; only called with no write pending.
  void drop_in_flight(std::size_t first) {
    std::size_t dropped = 0;
    for (std::size_t i = first; i < in_flight.size(); ++i) {
      dropped += in_flight[i].size() - (i == current ? offset : 0);
    }
    remove_unwritten(dropped);
    if (first < in_flight.size()) in_flight.resize(first);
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

  void stop_at_line_end() {
    accepting = false;
    stopping = true;
    drop_queued();
    // The write, once aborted or done, tells how far it got; the lines past it go then.
    if (writing) {
      asio::error_code ignored;
      stream.cancel(ignored);
    }
  }

  void give_up() {
    progress = nullptr;
    accepting = false;
    given_up = true;
    drop_queued();
    if (writing) {
      asio::error_code ignored;
      stream.cancel(ignored);
    }
  }

  asio::posix::stream_descriptor stream;
  asio::error_code unusable;
  std::deque<std::string> lines;
  // The lines of the write in progress, and how far it has got: lines before `current` are
  // written whole, and `offset` bytes of that one.
  std::vector<std::string> in_flight;
  std::size_t current = 0;
  std::size_t offset = 0;
  std::size_t unwritten = 0;
  memory::Budget& budget;
  std::uint64_t taken = 0;
  std::function<void()> progress;
  bool accepting = true;
  bool writing = false;
  bool stopping = false;
  bool given_up = false;
};

Output::Output(const asio::any_io_executor& executor, int fd, memory::Budget& budget)
    : state_(std::make_shared<State>(executor, fd, budget)) {}

// A pending write keeps the state alive until it is aborted.
Output::~Output() { state_->give_up(); }

void Output::write_line(std::string line) {
  if (!state_->accepting) return;
  line += '\n';
  state_->queue(std::move(line));
}

void Output::seal() { state_->accepting = false; }

void Output::stop_at_line_end() { state_->stop_at_line_end(); }

std::size_t Output::unwritten_bytes() const { return state_->unwritten; }

std::uint64_t Output::written_bytes() const { return state_->taken; }

void Output::on_progress(std::function<void()> progress) { state_->progress = std::move(progress); }

}  // namespace plv::mcp
