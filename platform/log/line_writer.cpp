#include "platform/log/line_writer.h"

#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/log/field.h"
#include "platform/log/line_format.h"
#include "platform/log/write_all.h"

namespace plv::log {

std::unique_ptr<LineWriter> LineWriter::start(int fd, bool colour, LineWriterLimits limits) {
  const int wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd < 0) return nullptr;
  auto writer = std::make_unique<LineWriter>(Key{}, fd, wake_fd, colour, limits);
  // The thread takes no signals: they are for the event loops that listen for them, and a
  // handler run here would only cut its writes short.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    writer->thread_ = std::thread([raw = writer.get()] { raw->run(); });
  } catch (const std::system_error&) {
    writer.reset();
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return writer;
}

LineWriter::LineWriter(Key, int fd, int wake_fd, bool colour, LineWriterLimits limits)
    : fd_(fd), wake_fd_(wake_fd), colour_(colour), limits_(limits) {}

LineWriter::~LineWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_.store(true);
  }
  work_.notify_one();
  const std::uint64_t one = 1;
  (void)::write(wake_fd_, &one, sizeof one);
  if (thread_.joinable()) thread_.join();
  ::close(wake_fd_);
}

void LineWriter::queue_locked(std::string_view line) {
  queue_.bytes.append(line);
  queue_.marks.push_back(
      {.end = queue_.bytes.size(), .dropped_before = std::exchange(dropped_, 0)});
  unwritten_bytes_ += line.size();
  ++lines_queued_;
}

void LineWriter::push(std::string_view line) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (unwritten_bytes_ + line.size() > limits_.queued_bytes) {
      ++dropped_;
    } else {
      queue_locked(line);
    }
    // Only an idle writer needs the wake-up; a busy one comes back for the queue by itself.
    wake = std::exchange(writer_idle_, false);
  }
  if (wake) work_.notify_one();
}

bool LineWriter::finish(std::string_view last_words, FinishLimits limits) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto end = start + limits.total;
  if (std::this_thread::get_id() == thread_.get_id()) {
    // The writer cannot wait for itself: the words go out directly, as far as they will.
    return write_all(fd_, last_words, end);
  }
  std::unique_lock lock(mutex_);
  if (!last_words.empty() || dropped_ > 0) queue_locked(last_words);
  const std::uint64_t target = lines_queued_;
  if (std::exchange(writer_idle_, false)) work_.notify_one();
  ++finishing_;
  auto last_progress = start;
  std::uint64_t taken = bytes_taken_;
  // Bounded: every pass either sees bytes taken, which moves last_progress on within `end`, or
  // reaches the time it waited until and stops.
  while (lines_done_ < target) {
    const auto now = Clock::now();
    const auto until = std::min(end, last_progress + limits.stall);
    if (now >= until) break;
    progress_.wait_until(lock, until);
    if (bytes_taken_ != taken) {
      taken = bytes_taken_;
      last_progress = Clock::now();
    }
  }
  --finishing_;
  return lines_done_ >= target;
}

void LineWriter::run() {
  Lines batch;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // Idle is set again before every wait, so that a wake-up that found nothing to do does not
      // leave the pushers thinking the writer is busy.
      while (!stopping_.load() && queue_.marks.empty() && dropped_ == 0) {
        writer_idle_ = true;
        work_.wait(lock);
      }
      writer_idle_ = false;
      if (stopping_.load()) return;
      if (queue_.marks.empty()) {
        // Every line queued is written and lines were dropped after the last of them: the
        // descriptor takes bytes again, so the count goes out now.
        queue_locked({});
      }
      // The buffers trade places and keep their room: the next lines cost no allocation.
      std::swap(batch, queue_);
    }
    write_lines(batch);
    batch.bytes.clear();
    batch.marks.clear();
  }
}

void LineWriter::write_lines(const Lines& lines) {
  const auto& marks = lines.marks;
  std::size_t index = 0;     // the first line not yet written whole
  std::size_t start = 0;     // where it starts
  std::size_t position = 0;  // the next byte to write
  bool count_written = false;
  while (index < marks.size()) {
    if (marks[index].dropped_before > 0 && !count_written) {
      event_buffer_.clear();
      append_dropped_lines_event(event_buffer_, marks[index].dropped_before);
      if (!write_text(event_buffer_)) break;
      count_written = true;
    }
    // What is left of this line, then whole lines after it up to PIPE_BUF in all, which a pipe
    // takes in one piece or not at all. A line with a count in front of it starts a write of its
    // own, after its count.
    std::size_t last = index;
    while (last + 1 < marks.size() && marks[last + 1].dropped_before == 0 &&
           marks[last + 1].end - position <= PIPE_BUF) {
      ++last;
    }
    std::size_t taken = 0;
    if (marks[last].end > position) {
      const long written = write_some(lines.bytes.data() + position, marks[last].end - position);
      if (written < 0) break;
      taken = static_cast<std::size_t>(written);
    }
    position += taken;
    std::uint64_t done = 0;
    std::size_t done_bytes = 0;
    while (index <= last && marks[index].end <= position) {
      done_bytes += marks[index].end - start;
      start = marks[index].end;
      ++index;
      ++done;
      count_written = false;
    }
    settle(taken, done, done_bytes);
  }
  if (index == marks.size()) return;
  // The descriptor failed or the writer stops: what is left is lost, and no longer waited for.
  settle(0, marks.size() - index, marks.back().end - start);
}

bool LineWriter::write_text(std::string_view text) {
  // Bounded: every pass takes at least one byte, or ends.
  while (!text.empty()) {
    const long written = write_some(text.data(), text.size());
    if (written < 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
    settle(static_cast<std::size_t>(written), 0, 0);
  }
  return true;
}

long LineWriter::write_some(const char* data, std::size_t size) {
  for (;;) {
    if (stopping_.load()) return -1;
    const auto written = ::write(fd_, data, size);
    if (written > 0) return static_cast<long>(written);
    if (written == 0) return -1;  // takes nothing and says no more: treated as failed
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    // A non-blocking description (one shared with an event loop's descriptor, say).
    if (!wait_until_writable()) return -1;
  }
}

bool LineWriter::wait_until_writable() {
  std::array<pollfd, 2> watched{{{.fd = fd_, .events = POLLOUT, .revents = 0},
                                 {.fd = wake_fd_, .events = POLLIN, .revents = 0}}};
  for (;;) {
    const int ready = ::poll(watched.data(), watched.size(), -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    // An error or a hang-up on the descriptor shows in the next write.
    return (watched[1].revents & POLLIN) == 0;
  }
}

void LineWriter::settle(std::size_t bytes_taken, std::uint64_t lines_done, std::size_t line_bytes) {
  if (bytes_taken == 0 && lines_done == 0) return;
  std::lock_guard lock(mutex_);
  bytes_taken_ += bytes_taken;
  lines_done_ += lines_done;
  unwritten_bytes_ -= line_bytes;
  if (finishing_ > 0) progress_.notify_all();
}

void LineWriter::append_dropped_lines_event(std::string& out, std::uint64_t count) const {
  const Field fields[] = {Field::debug("count", count)};
  const Event event{.level = Level::Warn,
                    .target = DROPPED_LINES_TARGET,
                    .message = DROPPED_LINES_MESSAGE,
                    .fields = fields};
  append_line(out, event, std::chrono::system_clock::now(), colour_);
}

}  // namespace plv::log
