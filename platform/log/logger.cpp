#include "platform/log/logger.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/log/capture.h"
#include "platform/log/line_format.h"
#include "platform/log/line_writer.h"
#include "platform/log/write_all.h"

namespace plv::log {

struct ScopedCapture::Buffer {
  mutable std::mutex mutex;
  std::vector<std::string> lines;
};

namespace {

// What the writer does; immutable once published, so that emitting threads read it without a
// lock. Replaced states are kept until the process ends, since another thread may still be
// writing through one.
struct State {
  Filter filter;
  bool colour = false;
  std::shared_ptr<ScopedCapture::Buffer> capture;  // null: standard error, through `writer`
  LineWriter* writer = nullptr;
  std::chrono::system_clock::time_point fixed_clock{};
};

std::atomic<const State*> current_state{nullptr};

std::mutex& installs_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Every state ever published, owned here for the life of the process.
std::vector<std::unique_ptr<const State>>& published_states() {
  static std::vector<std::unique_ptr<const State>> states;
  return states;
}

constexpr std::size_t KEPT_LINE_BYTES = 16 * 1024;

// The writer of standard error, once installed. Never destroyed: any thread may log until the
// process ends, and the writer's thread may sit in a write(2) that never returns.
std::atomic<LineWriter*> stderr_writer{nullptr};

const State* publish(std::unique_ptr<const State> state) {
  const State* raw = state.get();
  published_states().push_back(std::move(state));
  current_state.store(raw, std::memory_order_release);
  detail::max_level.store(static_cast<std::uint8_t>(raw->filter.max_level()),
                          std::memory_order_relaxed);
  return raw;
}

}  // namespace

namespace detail {

std::atomic<std::uint8_t> max_level{0};

bool enabled_by_filter(Level level, std::string_view target) {
  const State* state = current_state.load(std::memory_order_acquire);
  return state != nullptr && state->filter.enabled(level, target);
}

void write_event(Level level, std::string_view target, std::string_view message,
                 std::initializer_list<Field> fields) {
  const State* state = current_state.load(std::memory_order_acquire);
  if (state == nullptr) return;
  const Event event{.level = level,
                    .target = target,
                    .message = message,
                    .fields = std::span<const Field>(fields.begin(), fields.size())};
  if (state->capture) {
    auto line = format_line(event, state->fixed_clock, state->colour);
    std::lock_guard lock(state->capture->mutex);
    state->capture->lines.push_back(std::move(line));
    return;
  }
  // Each thread formats into a buffer of its own that keeps its room, and the writer copies the
  // line into its queue: an event costs no allocation. A rare long line does not stay with the
  // thread.
  thread_local std::string line;
  line.clear();
  append_line(line, event, std::chrono::system_clock::now(), state->colour);
  state->writer->push(line);
  if (line.capacity() > KEPT_LINE_BYTES) std::string().swap(line);
}

}  // namespace detail

bool install(Filter filter, bool colour) {
  std::lock_guard lock(installs_mutex());
  if (stderr_writer.load(std::memory_order_acquire) != nullptr) return false;
  auto writer = LineWriter::start(2, colour);
  if (!writer) return false;
  auto state = std::make_unique<State>();
  state->filter = std::move(filter);
  state->colour = colour;
  state->writer = writer.release();
  stderr_writer.store(state->writer, std::memory_order_release);
  publish(std::move(state));
  return true;
}

bool finish(std::string_view last_words) {
  const FinishLimits limits;
  LineWriter* writer = stderr_writer.load(std::memory_order_acquire);
  if (writer != nullptr) return writer->finish(last_words, limits);
  // No writer yet (a stop before logging was set up): the words go out directly, for as long as
  // the same bound allows.
  return write_all(2, last_words, std::chrono::steady_clock::now() + limits.total);
}

ScopedCapture::ScopedCapture(Filter filter, bool colour,
                             std::chrono::system_clock::time_point clock)
    : buffer_(std::make_shared<Buffer>()) {
  std::lock_guard lock(installs_mutex());
  previous_ = current_state.load(std::memory_order_acquire);
  auto state = std::make_unique<State>();
  state->filter = std::move(filter);
  state->colour = colour;
  state->capture = buffer_;
  state->fixed_clock = clock;
  publish(std::move(state));
}

ScopedCapture::~ScopedCapture() {
  std::lock_guard lock(installs_mutex());
  const auto* previous = static_cast<const State*>(previous_);
  current_state.store(previous, std::memory_order_release);
  detail::max_level.store(
      previous == nullptr ? 0 : static_cast<std::uint8_t>(previous->filter.max_level()),
      std::memory_order_relaxed);
}

std::vector<std::string> ScopedCapture::lines() const {
  std::lock_guard lock(buffer_->mutex);
  return buffer_->lines;
}

}  // namespace plv::log
