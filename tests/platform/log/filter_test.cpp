#include "platform/log/filter.h"

#include <gtest/gtest.h>

#include <string>

namespace plv::log {
namespace {

struct Probe {
  Level level;
  const char* target;
  bool written;
};

struct FilterCase {
  const char* value;  // null: the variable is unset
  std::vector<Probe> probes;
};

// The probes name the events the system really emits and a few neighbours.
const FilterCase FILTER_CASES[] = {
    {nullptr,
     {{Level::Info, "plovane", true},
      {Level::Error, "plovane", true},
      {Level::Debug, "plovane", false},
      {Level::Debug, "tessaly::client", false},
      {Level::Warn, "tessaly::api", false},
      {Level::Error, "plv::mcp", false}}},
    {"", {{Level::Info, "plovane", false}, {Level::Error, "plovane", false}}},
    {",,", {{Level::Error, "plovane", false}}},
    {"debug", {{Level::Debug, "tessaly::client", true}, {Level::Trace, "plovane", false}}},
    {"TRACE", {{Level::Trace, "anything", true}}},
    {"off", {{Level::Error, "plovane", false}}},
    {"tessaly::client=debug",
     {{Level::Debug, "tessaly::client", true},
      {Level::Debug, "tessaly::client::retry", true},
      {Level::Warn, "tessaly::api", false},
      {Level::Info, "plovane", false}}},
    {"warn,tessaly=debug",
     {{Level::Debug, "tessaly::client", true},
      {Level::Info, "plovane", false},
      {Level::Warn, "plovane", true}}},
    // The longest matching target decides, whatever the order.
    {"tessaly::client=off,tessaly=trace",
     {{Level::Error, "tessaly::client", false}, {Level::Trace, "tessaly::api", true}}},
    {"tessaly=trace,tessaly::client=off",
     {{Level::Error, "tessaly::client", false}, {Level::Trace, "tessaly::api", true}}},
    // Prefixes are compared as plain text.
    {"plovane=info", {{Level::Info, "plovane_extra", true}, {Level::Info, "plo", false}}},
    // Letter case of a level does not matter; blanks inside a directive make it invalid.
    {"plovane=Debug,", {{Level::Debug, "plovane", true}}},
    {" plovane = debug", {{Level::Debug, "plovane", false}, {Level::Info, "plovane", true}}},
    {"plovane=debug, tessaly=debug",
     {{Level::Debug, "plovane", false}, {Level::Debug, "tessaly", false}}},
    {"debug\n", {{Level::Debug, "plovane", false}, {Level::Info, "plovane", true}}},
    // A later directive for the same target replaces the earlier one.
    {"plovane=error,plovane=debug", {{Level::Debug, "plovane", true}}},
    // One invalid piece discards the whole value in favour of the default.
    {"tessaly=debug,loud",
     {{Level::Debug, "tessaly::client", false}, {Level::Info, "plovane", true}}},
    {"plovane=verbose", {{Level::Info, "plovane", true}, {Level::Debug, "plovane", false}}},
    {"=debug", {{Level::Info, "plovane", true}, {Level::Debug, "x", false}}},
    {"plovane=", {{Level::Info, "plovane", true}}},
    {"a=b=c", {{Level::Info, "plovane", true}, {Level::Info, "a", false}}},
    {"plovane[span]=debug", {{Level::Debug, "plovane", false}, {Level::Info, "plovane", true}}},
    {"plovane\xC2\xA0=debug", {{Level::Debug, "plovane", false}, {Level::Info, "plovane", true}}},
    // Not UTF-8: the default.
    {"\xFF", {{Level::Info, "plovane", true}, {Level::Trace, "x", false}}},
};

// The variable's value as a trace names it. Built by appending: g++ 12 at -O2 warns falsely
// (-Wrestrict) on a literal added to a temporary string.
std::string shown(const char* value) {
  if (value == nullptr) return "<unset>";
  std::string text = "\"";
  text += value;
  text += '"';
  return text;
}

TEST(Filter, FollowsTheDirectivesOfTheVariable) {
  for (const auto& c : FILTER_CASES) {
    SCOPED_TRACE(shown(c.value));
    const auto filter = Filter::from_environment(c.value);
    for (const auto& probe : c.probes) {
      SCOPED_TRACE(std::string(probe.target) + " at " +
                   std::to_string(static_cast<int>(probe.level)));
      EXPECT_EQ(filter.enabled(probe.level, probe.target), probe.written);
    }
  }
}

TEST(Filter, ParseRefusesAnyInvalidPiece) {
  EXPECT_TRUE(Filter::parse("info,plovane=debug").has_value());
  EXPECT_TRUE(Filter::parse("").has_value());
  EXPECT_FALSE(Filter::parse("info,nonsense").has_value());
  EXPECT_FALSE(Filter::parse("plovane=info=debug").has_value());
}

TEST(Filter, MaxLevelIsTheMostVerboseDirective) {
  EXPECT_EQ(Filter::default_filter().max_level(), LevelFilter::Info);
  EXPECT_EQ(Filter::from_environment("").max_level(), LevelFilter::Off);
  EXPECT_EQ(Filter::from_environment("error,tessaly::client=debug").max_level(),
            LevelFilter::Debug);
}

}  // namespace
}  // namespace plv::log
