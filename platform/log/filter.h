#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/level.h"

namespace plv::log {

// Which events are written. Each directive names a target prefix (empty for a bare level) and
// the most verbose level it admits there; for an event, the matching directive with the longest
// target decides, and an event that no directive matches is not written.
class Filter {
 public:
  struct Directive {
    std::string target;  // empty: every target
    LevelFilter level = LevelFilter::Off;
  };

  // A filter without directives: nothing is written.
  Filter() = default;

  // Directives separated by ',' (empty pieces dropped), each "level" or "target=level" with
  // nothing around it; levels in any letter case. Nothing when any piece is not a valid
  // directive.
  [[nodiscard]] static std::optional<Filter> parse(std::string_view text);

  // "plovane=info": the server's own events at INFO and above, nothing else.
  [[nodiscard]] static Filter default_filter();

  // The filter for the raw value of the log-filter variable (null when unset): the default when
  // unset, not UTF-8 or invalid; no directives at all when set and empty.
  [[nodiscard]] static Filter from_environment(const char* value);

  [[nodiscard]] bool enabled(Level level, std::string_view target) const;
  // The most verbose level any directive admits: a cheap first test.
  [[nodiscard]] LevelFilter max_level() const;
  [[nodiscard]] const std::vector<Directive>& directives() const { return directives_; }

 private:
  void add(Directive directive);

  std::vector<Directive> directives_;  // longest target first
};

// The name of the environment variable that holds the filter.
inline constexpr const char* FILTER_VARIABLE = "PLV_LOG";

}  // namespace plv::log
