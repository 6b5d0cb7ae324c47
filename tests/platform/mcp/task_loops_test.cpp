#include "platform/mcp/task_loops.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace plv::mcp {
namespace {

// Each step places a call (the loop it must land on) or ends one placed on a loop.
struct Step {
  enum Kind { Place, Done } kind;
  std::size_t loop;
};

TEST(TaskLoops, CallsGoToTheLeastLoadedLoopStartingOneOnlyWhenEveryStartedLoopIsBusy) {
  constexpr Step STEPS[] = {
      {Step::Place, 0}, {Step::Done, 0},  {Step::Place, 0},  // an idle started loop is reused
      {Step::Place, 1}, {Step::Place, 2}, {Step::Place, 0}, {Step::Place, 1}, {Step::Done, 0},
      {Step::Done, 0},  {Step::Place, 0}, {Step::Place, 0}, {Step::Place, 2},
  };
  TaskLoops loops(3);
  std::size_t most_started = 0;
  for (std::size_t i = 0; i < std::size(STEPS); ++i) {
    SCOPED_TRACE(i);
    const Step& step = STEPS[i];
    if (step.kind == Step::Done) {
      loops.done(step.loop);
      continue;
    }
    EXPECT_EQ(loops.place().loop, step.loop);
    most_started = loops.started();
    if (i == 2) {
      EXPECT_EQ(loops.started(), 1U);
    }
  }
  EXPECT_EQ(most_started, 3U);
}

}  // namespace
}  // namespace plv::mcp
