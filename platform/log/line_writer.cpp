#include "platform/log/line_writer.h"

#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/uio.h>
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

namespace {

// Lines gathered into one writev: enough that short lines go out a page at a time.
constexpr std::size_t MAX_PIECES = 64;

}  // namespace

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

void LineWriter::push(std::string line) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (unwritten_bytes_ + line.size() > limits_.queued_bytes) {
      ++dropped_;
    } else {
      unwritten_bytes_ += line.size();
      queue_.push_back({.line = std::move(line), .dropped_before = std::exchange(dropped_, 0)});
      ++entries_queued_;
    }
    // Only an idle writer needs the wake-up; a busy one comes back for the queue by itself.
    wake = std::exchange(writer_idle_, false);
  }
  if (wake) work_.notify_one();
}

bool LineWriter::finish(std::string last_words, FinishLimits limits) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto end = start + limits.total;
  if (std::this_thread::get_id() == thread_.get_id()) {
    // The writer cannot wait for itself: the words go out directly, as far as they will.
    return write_all(fd_, last_words, end);
  }
  std::unique_lock lock(mutex_);
  if (!last_words.empty() || dropped_ > 0) {
    unwritten_bytes_ += last_words.size();
    queue_.push_back({.line = std::move(last_words), .dropped_before = std::exchange(dropped_, 0)});
    ++entries_queued_;
  }
  const std::uint64_t target = entries_queued_;
  if (std::exchange(writer_idle_, false)) work_.notify_one();
  ++finishing_;
  auto last_progress = start;
  std::uint64_t taken = bytes_taken_;
  // Bounded: every pass either sees bytes taken, which moves last_progress on within `end`, or
  // reaches the time it waited until and stops.
  while (entries_done_ < target) {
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
  return entries_done_ >= target;
}

void LineWriter::run() {
  std::vector<Entry> batch;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // Idle is set again before every wait, so that a wake-up that found nothing to do does not
      // leave the pushers thinking the writer is busy.
      while (!stopping_.load() && queue_.empty() && dropped_ == 0) {
        writer_idle_ = true;
        work_.wait(lock);
      }
      writer_idle_ = false;
      if (stopping_.load()) return;
      if (queue_.empty()) {
        // Every line queued is written and lines were dropped after the last of them: the
        // descriptor takes bytes again, so the count goes out now.
        queue_.push_back({.line = {}, .dropped_before = std::exchange(dropped_, 0)});
        ++entries_queued_;
      }
      batch.swap(queue_);
    }
    write_batch(batch);
    batch.clear();
  }
}

void LineWriter::write_batch(std::vector<Entry>& batch) {
  std::size_t index = 0;
  std::size_t offset = 0;  // of batch[index].line, already written
  bool count_written = false;
  std::array<iovec, MAX_PIECES> pieces{};
  while (index < batch.size()) {
    Entry& first = batch[index];
    if (first.dropped_before > 0 && !count_written) {
      if (!write_text(dropped_lines_event(first.dropped_before))) break;
      count_written = true;
    }
    // The first line (or what is left of it) alone when it is long; otherwise whole lines up to
    // PIPE_BUF, which a pipe takes in one piece or not at all. A line with a count in front of it
    // starts a write of its own, after its count.
    std::size_t gathered = 0;
    std::size_t total = first.line.size() - offset;
    pieces[gathered++] = {first.line.data() + offset, total};
    while (index + gathered < batch.size() && gathered < pieces.size()) {
      Entry& next = batch[index + gathered];
      if (next.dropped_before > 0 || total + next.line.size() > PIPE_BUF) break;
      pieces[gathered++] = {next.line.data(), next.line.size()};
      total += next.line.size();
    }
    std::size_t taken = 0;
    if (total > 0) {
      const ssize_t written = write_pieces(pieces.data(), static_cast<int>(gathered));
      if (written < 0) break;
      taken = static_cast<std::size_t>(written);
    }
    std::size_t left = taken;
    std::uint64_t done = 0;
    std::size_t done_bytes = 0;
    for (std::size_t piece = 0; piece < gathered; ++piece) {
      const std::size_t rest = batch[index].line.size() - offset;
      if (left < rest) {
        offset += left;
        break;
      }
      left -= rest;
      done_bytes += batch[index].line.size();
      ++done;
      ++index;
      offset = 0;
      count_written = false;
    }
    settle(taken, done, done_bytes);
  }
  if (index == batch.size()) return;
  // The descriptor failed or the writer stops: what is left is lost, and no longer waited for.
  std::size_t lost_bytes = 0;
  for (std::size_t rest = index; rest < batch.size(); ++rest) lost_bytes += batch[rest].line.size();
  settle(0, batch.size() - index, lost_bytes);
}

bool LineWriter::write_text(std::string_view text) {
  // Bounded: every pass takes at least one byte, or ends.
  while (!text.empty()) {
    iovec piece{const_cast<char*>(text.data()), text.size()};
    const ssize_t written = write_pieces(&piece, 1);
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
    settle(static_cast<std::size_t>(written), 0, 0);
  }
  return true;
}

ssize_t LineWriter::write_pieces(const iovec* pieces, int count) {
  for (;;) {
    if (stopping_.load()) return -1;
    const auto written = ::writev(fd_, pieces, count);
    if (written > 0) return written;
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

void LineWriter::settle(std::size_t bytes_taken, std::uint64_t entries_done,
                        std::size_t entry_bytes) {
  if (bytes_taken == 0 && entries_done == 0) return;
  std::lock_guard lock(mutex_);
  bytes_taken_ += bytes_taken;
  entries_done_ += entries_done;
  unwritten_bytes_ -= entry_bytes;
  if (finishing_ > 0) progress_.notify_all();
}

std::string LineWriter::dropped_lines_event(std::uint64_t count) const {
  const Field fields[] = {Field::debug("count", count)};
  const Event event{.level = Level::Warn,
                    .target = DROPPED_LINES_TARGET,
                    .message = DROPPED_LINES_MESSAGE,
                    .fields = fields};
  return format_line(event, std::chrono::system_clock::now(), colour_);
}

}  // namespace plv::log
