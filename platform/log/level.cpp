/*
 * Converts between level names and levels: parse_level_filter matches a name against a fixed table
 * regardless of ASCII case, and padded_name gives each Level its five-character label.
 */
#include "platform/log/level.h"

#include <array>

namespace plv::log {

namespace {

struct LevelName {
  std::string_view name;
  LevelFilter filter;
};

constexpr std::array<LevelName, 6> LEVEL_NAMES{{
    {"off", LevelFilter::Off},
    {"error", LevelFilter::Error},
    {"warn", LevelFilter::Warn},
    {"info", LevelFilter::Info},
    {"debug", LevelFilter::Debug},
    {"trace", LevelFilter::Trace},
}};

// lower must already be lower case; only A to Z are folded, so "WARN" matches "warn" while any
// other byte must match exactly.
bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<LevelFilter> parse_level_filter(std::string_view text) {
  for (const auto& entry : LEVEL_NAMES) {
    if (equals_ignoring_ascii_case(text, entry.name)) return entry.filter;
  }
  return std::nullopt;
}

std::string_view padded_name(Level level) {
  switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return " WARN";
    case Level::Info: return " INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
  }
  // Reached only for a value outside the enumerators, such as one cast from a raw number; still
  // five characters wide.
  return "?????";
}

}  // namespace plv::log
