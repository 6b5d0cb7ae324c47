/*
 * Spreads request tasks over io_context threads that start only when first chosen: place() counts
 * a task on the least-loaded slot, starting loops up to it, and done() uncounts it.
 */
#include "platform/mcp/task_loops.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/log/fatal.h"

namespace plv::mcp {

// The work guard keeps run() from returning while the loop has no tasks, and an exception escaping
// a handler ends the process.
TaskLoops::Loop::Loop() : io(1), work(io.get_executor()) {
  thread = std::thread([this] {
    try {
      io.run();
    } catch (const std::exception& e) {
      fatal(std::string("a handler of a task loop threw: ") + e.what());
    }
  });
}

// load_ is sized to count_ from the start, so a slot whose loop has not started counts as idle at
// zero.
TaskLoops::TaskLoops(std::size_t count) : count_(count == 0 ? 1 : count), load_(count_, 0) {
  loops_.reserve(count_);
}

TaskLoops::~TaskLoops() {
  for (auto& loop : loops_) {
    loop->work.reset();
    loop->io.stop();
  }
  for (auto& loop : loops_) loop->thread.join();
}

TaskLoops::Placement TaskLoops::place() {
  // Loops start in order, so the started ones come first: an idle started loop is preferred to
  // starting another.
  const std::size_t index =
      static_cast<std::size_t>(std::min_element(load_.begin(), load_.end()) - load_.begin());
  while (loops_.size() <= index) loops_.push_back(std::make_unique<Loop>());
  // With load {1, 0, 0} and one loop started, index 1 is chosen and the loop above starts a second
  // loop for it.
  ++load_[index];
  return Placement{.executor = loops_[index]->io.get_executor(), .loop = index};
}

void TaskLoops::done(std::size_t loop) {
  if (loop < load_.size() && load_[loop] > 0) --load_[loop];
}

}  // namespace plv::mcp
