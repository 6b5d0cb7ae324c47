#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

namespace plv::mcp {

// A few event loops beside the reading one, each an io_context run by a thread of its own, for
// request tasks while the reading loop is busy. A loop is started only when it is first asked
// for: a session that never has many calls in flight starts none.
//
// place() and done() must be called from one thread (the reading loop). Every task placed on a
// loop must have ended before the loops are dropped.
class TaskLoops {
 public:
  explicit TaskLoops(std::size_t count);
  // Stops the loops and joins their threads.
  ~TaskLoops();
  TaskLoops(const TaskLoops&) = delete;
  TaskLoops& operator=(const TaskLoops&) = delete;

  struct Placement {
    asio::any_io_executor executor;
    std::size_t loop;
  };
  // The loop running the fewest tasks placed here (the first such, a loop not yet started
  // counting as idle), started if need be. Each placement is ended by done() with its loop.
  [[nodiscard]] Placement place();
  void done(std::size_t loop);

  [[nodiscard]] std::size_t started() const { return loops_.size(); }

 private:
  struct Loop {
    Loop();
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work;
    std::thread thread;
  };

  std::size_t count_;
  std::vector<std::unique_ptr<Loop>> loops_;
  std::vector<std::size_t> load_;  // tasks running on each loop, started or not
};

}  // namespace plv::mcp
