#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace plv::log {

struct LineWriterLimits {
  // Bytes of lines queued and not yet written past which further lines are dropped.
  std::size_t queued_bytes = std::size_t{1} << 20;
};

// How long LineWriter::finish waits: until the descriptor has taken no bytes for `stall`, and
// for `total` at most.
struct FinishLimits {
  std::chrono::milliseconds stall{500};
  std::chrono::milliseconds total{2000};
};

// The log's dropped-lines event, which the writer writes itself: target and message.
inline constexpr std::string_view DROPPED_LINES_TARGET = "plv::log";
inline constexpr std::string_view DROPPED_LINES_MESSAGE =
    "log lines dropped while standard error was not taking them";

// Writes whole lines to a descriptor from a thread of its own, so that a descriptor that takes
// no bytes (a pipe nobody reads) holds up that thread and no other: push() never waits on the
// descriptor. Lines go out in the order they were pushed; lines that fit in PIPE_BUF together go
// out in one write, so that on a pipe nothing another writer sends (standard output sharing the
// pipe, say) lands inside one of them. Once the lines waiting reach the limit, further lines are
// dropped and counted; when the descriptor takes bytes again, the count is written where the
// lines were lost, as a WARN event of DROPPED_LINES_TARGET with the field `count`. A descriptor
// that fails (a closed pipe) loses the lines: there is nowhere to report that. Lines are copied
// into one buffer that keeps its room, so that a line costs no allocation.
class LineWriter {
  struct Key {};

 public:
  // A writer on `fd`, which it does not own, with its thread started; null when the thread
  // cannot start. `colour` paints the lines the writer makes itself.
  [[nodiscard]] static std::unique_ptr<LineWriter> start(int fd, bool colour,
                                                         LineWriterLimits limits = {});

  LineWriter(Key, int fd, int wake_fd, bool colour, LineWriterLimits limits);
  // Stops the thread once the write it may be in returns (a blocking descriptor that takes
  // nothing keeps it there); lines not written by then are lost.
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Queues one line ending in '\n'. Waits for nothing but the queue's lock, which no one holds
  // across a write.
  void push(std::string_view line);

  // For the end of the process: queues `last_words` (whole lines, kept whatever the limit) after
  // everything pushed so far, and waits until all of it is written, the descriptor has taken
  // nothing for `limits.stall`, or `limits.total` has passed. False when it stopped waiting first.
  [[nodiscard]] bool finish(std::string_view last_words, FinishLimits limits = {});

 private:
  // Lines queued back to back, each marked by where it ends.
  struct Mark {
    std::size_t end = 0;
    std::uint64_t dropped_before = 0;  // lines dropped just before this one
  };
  struct Lines {
    std::string bytes;
    std::vector<Mark> marks;  // a mark that ends where the one before it did: a count alone
  };

  void queue_locked(std::string_view line);
  void run();
  void write_lines(const Lines& lines);
  // Writes `text` whole, waiting while the descriptor is full; false when it fails or the writer
  // stops. Each piece taken is counted as progress.
  [[nodiscard]] bool write_text(std::string_view text);
  // The bytes the descriptor took of one write, waiting while it is full; -1 when it failed or
  // the writer stops.
  [[nodiscard]] long write_some(const char* data, std::size_t size);
  [[nodiscard]] bool wait_until_writable();
  // Counts what the descriptor took, and the lines done with (written or lost).
  void settle(std::size_t bytes_taken, std::uint64_t lines_done, std::size_t line_bytes);
  void append_dropped_lines_event(std::string& out, std::uint64_t count) const;

  const int fd_;
  const int wake_fd_;  // readable once the writer is to stop
  const bool colour_;
  const LineWriterLimits limits_;
  std::string event_buffer_;  // the writer thread's own, for the events it writes itself

  std::mutex mutex_;
  std::condition_variable work_;      // the writer thread waits here for lines
  std::condition_variable progress_;  // finish() waits here for bytes to go out
  Lines queue_;
  std::size_t unwritten_bytes_ = 0;  // of the lines queued or being written
  std::uint64_t dropped_ = 0;        // since the last line queued
  std::uint64_t lines_queued_ = 0;
  std::uint64_t lines_done_ = 0;
  std::uint64_t bytes_taken_ = 0;
  bool writer_idle_ = false;
  int finishing_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace plv::log
