#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/log/field.h"
#include "platform/log/filter.h"
#include "platform/log/level.h"

namespace plv::log {

namespace detail {
// The most verbose level that any installed filter admits: lets a disabled event cost one
// relaxed load and a compare.
extern std::atomic<std::uint8_t> max_level;
[[nodiscard]] bool enabled_by_filter(Level level, std::string_view target);
void write_event(Level level, std::string_view target, std::string_view message,
                 std::initializer_list<Field> fields);
}  // namespace detail

// Installs the process's one writer: events that pass the filter go to standard error, each one
// whole line, coloured or not, from a thread of its own, so that a standard error nobody reads
// holds up no other thread; past a bound of lines waiting, lines are dropped and their number
// written once standard error takes bytes again. False when a writer was installed already or
// its thread could not start.
[[nodiscard]] bool install(Filter filter, bool colour);

// For the end of the process, from any thread but the log's own: writes what is still waiting
// for standard error, then `last_words` (whole lines, written whatever the filter), and waits for
// them only while standard error keeps taking bytes, within the bounds of FinishLimits, so that
// the process always ends. False when it stopped waiting first.
bool finish(std::string_view last_words = {});

// Whether an event of this level and target would be written. Check it before building costly
// field values.
[[nodiscard]] inline bool enabled(Level level, std::string_view target) {
  if (static_cast<std::uint8_t>(level) > detail::max_level.load(std::memory_order_relaxed)) {
    return false;
  }
  return detail::enabled_by_filter(level, target);
}

// Writes one event when the filter admits it. Safe from any thread.
inline void emit(Level level, std::string_view target, std::string_view message,
                 std::initializer_list<Field> fields = {}) {
  if (!enabled(level, target)) return;
  detail::write_event(level, target, message, fields);
}

inline void error(std::string_view target, std::string_view message,
                  std::initializer_list<Field> fields = {}) {
  emit(Level::Error, target, message, fields);
}
inline void warn(std::string_view target, std::string_view message,
                 std::initializer_list<Field> fields = {}) {
  emit(Level::Warn, target, message, fields);
}
inline void info(std::string_view target, std::string_view message,
                 std::initializer_list<Field> fields = {}) {
  emit(Level::Info, target, message, fields);
}
inline void debug(std::string_view target, std::string_view message,
                  std::initializer_list<Field> fields = {}) {
  emit(Level::Debug, target, message, fields);
}
inline void trace(std::string_view target, std::string_view message,
                  std::initializer_list<Field> fields = {}) {
  emit(Level::Trace, target, message, fields);
}

}  // namespace plv::log
