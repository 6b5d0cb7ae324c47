/*
 * Checks the logger through scoped captures, which collect the formatted lines their filter admits
 * with the time stamp fixed at the epoch. The tests cover what the default filter keeps, how
 * enabled() follows the innermost capture and comes back to the outer one, and that lines from
 * many threads stay whole.
 */
#include "platform/log/logger.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/log/capture.h"

namespace plv::log {
namespace {

TEST(Logger, CaptureKeepsWhatTheFilterAdmits) {
  ScopedCapture capture(Filter::default_filter());
  info("plovane", "starting plovane on stdio", {Field::display("instance", "http://127.0.0.1:1")});
  debug("plovane", "not admitted");
  debug("tessaly::client", "retrying GET", {Field::debug("attempt", 1)});
  warn("tessaly::api", "could not fetch sprints for issue; continuing");
  info("plovane", "received shutdown signal, exiting");
  // Only the two plovane info events survive. The level is padded to five columns, so INFO gets
  // two spaces before it, and a display field follows the message as key=value.
  const std::vector<std::string> expected = {
      "1970-01-01T00:00:00.000000Z  INFO plovane: starting plovane on stdio "
      "instance=http://127.0.0.1:1\n",
      "1970-01-01T00:00:00.000000Z  INFO plovane: received shutdown signal, exiting\n",
  };
  EXPECT_EQ(capture.lines(), expected);
}

TEST(Logger, EnabledFollowsTheCurrentFilterAndComesBackAfterACapture) {
  {
    ScopedCapture outer(*Filter::parse("tessaly::client=debug"));
    EXPECT_TRUE(enabled(Level::Debug, "tessaly::client"));
    EXPECT_FALSE(enabled(Level::Trace, "tessaly::client"));
    EXPECT_FALSE(enabled(Level::Error, "plovane"));
    {
      // An empty environment filter admits nothing, not even errors, and the dropped event reaches
      // neither this capture nor the outer one.
      ScopedCapture inner(Filter::from_environment(""));
      EXPECT_FALSE(enabled(Level::Error, "tessaly::client"));
      error("tessaly::client", "dropped");
      EXPECT_TRUE(inner.lines().empty());
    }
    EXPECT_TRUE(enabled(Level::Debug, "tessaly::client"));
    debug("tessaly::client", "kept");
    EXPECT_EQ(outer.lines().size(), 1u);
  }
}

TEST(Logger, LinesFromManyThreadsStayWhole) {
  ScopedCapture capture(*Filter::parse("trace"));
  constexpr int THREADS = 8;
  constexpr int EVENTS = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < EVENTS; ++i) {
        trace("stress", "event", {Field::debug("thread", t), Field::debug("index", i)});
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const auto lines = capture.lines();
  // 8 threads times 200 events make 1600 lines, and each must be whole: never merged with another
  // line or split.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(THREADS * EVENTS));
  for (const auto& line : lines) {
    ASSERT_TRUE(line.starts_with("1970-01-01T00:00:00.000000Z TRACE stress: event thread="));
    ASSERT_EQ(line.back(), '\n');
  }
}

}  // namespace
}  // namespace plv::log
