#include "platform/mcp/task_loops.h"

#include <exception>
#include <string>

#include "platform/log/fatal.h"

namespace plv::mcp {

TaskLoops::Loop::Loop() : io(1), work(io.get_executor()) {
  thread = std::thread([this] {
    try {
      io.run();
    } catch (const std::exception& e) {
      fatal(std::string("a handler of a task loop threw: ") + e.what());
    }
  });
}

TaskLoops::TaskLoops(std::size_t count) : count_(count == 0 ? 1 : count) { loops_.reserve(count_); }

TaskLoops::~TaskLoops() {
  for (auto& loop : loops_) {
    loop->work.reset();
    loop->io.stop();
  }
  for (auto& loop : loops_) loop->thread.join();
}

asio::any_io_executor TaskLoops::next() {
  const std::size_t index = turn_++ % count_;
  if (index == loops_.size()) loops_.push_back(std::make_unique<Loop>());
  return loops_[index]->io.get_executor();
}

}  // namespace plv::mcp
