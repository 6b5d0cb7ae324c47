#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace plv::log {

// Severity of an event, most severe first; a filter admits a level and everything more severe.
enum class Level : std::uint8_t { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// The most verbose level a directive admits; Off admits nothing.
enum class LevelFilter : std::uint8_t {
  Off = 0,
  Error = 1,
  Warn = 2,
  Info = 3,
  Debug = 4,
  Trace = 5
};

[[nodiscard]] constexpr bool admits(LevelFilter filter, Level level) {
  return static_cast<std::uint8_t>(level) <= static_cast<std::uint8_t>(filter);
}

// "trace", "debug", "info", "warn", "error" or "off", in any letter case.
[[nodiscard]] std::optional<LevelFilter> parse_level_filter(std::string_view text);

// The level as written in a log line, always five characters: "TRACE", "DEBUG", " INFO", ...
[[nodiscard]] std::string_view padded_name(Level level);

}  // namespace plv::log
