#include "platform/log/filter.h"

#include <algorithm>

#include "platform/text/utf8.h"

namespace plv::log {

namespace {

constexpr std::string_view DEFAULT_DIRECTIVES = "plovane=info";

// A target is a module path such as "tessaly::client": ASCII letters, digits, '_', '-', '.'
// and ':' only, so that a typo never silently widens or narrows the filter.
bool is_valid_target(std::string_view target) {
  if (target.empty()) return false;
  return std::all_of(target.begin(), target.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ':';
  });
}

// Strict: nothing around the target, the '=' or the level, so that a value that is not
// exactly what was meant falls back to the default instead of filtering half-way.
std::optional<Filter::Directive> parse_directive(std::string_view piece) {
  const auto equals = piece.find('=');
  if (equals == std::string_view::npos) {
    auto level = parse_level_filter(piece);
    if (!level) return std::nullopt;
    return Filter::Directive{.target = {}, .level = *level};
  }
  const auto target = piece.substr(0, equals);
  const auto level = parse_level_filter(piece.substr(equals + 1));
  if (!level || !is_valid_target(target)) return std::nullopt;
  return Filter::Directive{.target = std::string(target), .level = *level};
}

}  // namespace

std::optional<Filter> Filter::parse(std::string_view text) {
  Filter filter;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const auto piece = text.substr(start, comma - start);
    start = comma + 1;
    if (piece.empty()) continue;
    auto directive = parse_directive(piece);
    if (!directive) return std::nullopt;
    filter.add(std::move(*directive));
  }
  return filter;
}

Filter Filter::default_filter() {
  auto filter = parse(DEFAULT_DIRECTIVES);
  return filter ? std::move(*filter) : Filter{};
}

Filter Filter::from_environment(const char* value) {
  if (value == nullptr) return default_filter();
  const std::string_view text(value);
  if (!text::is_utf8(text)) return default_filter();
  auto filter = parse(text);
  if (!filter) return default_filter();
  return std::move(*filter);
}

void Filter::add(Directive directive) {
  // A later directive for the same target replaces the earlier one.
  auto same = std::find_if(directives_.begin(), directives_.end(),
                           [&](const Directive& d) { return d.target == directive.target; });
  if (same != directives_.end()) {
    same->level = directive.level;
    return;
  }
  auto place = std::find_if(directives_.begin(), directives_.end(), [&](const Directive& d) {
    return d.target.size() < directive.target.size();
  });
  directives_.insert(place, std::move(directive));
}

bool Filter::enabled(Level level, std::string_view target) const {
  for (const auto& directive : directives_) {
    if (target.starts_with(directive.target)) return admits(directive.level, level);
  }
  return false;
}

LevelFilter Filter::max_level() const {
  LevelFilter most = LevelFilter::Off;
  for (const auto& directive : directives_) most = std::max(most, directive.level);
  return most;
}

}  // namespace plv::log
