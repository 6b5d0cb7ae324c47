#pragma once

#include <asio/any_io_executor.hpp>
#include <functional>
#include <memory>

#include "platform/memory/budget.h"

namespace plv::mcp {

// Tells an event loop when a memory budget has room again. The budget calls back on whichever
// thread gives bytes back, and possibly after the loop's owner is gone: the wake is posted to
// the loop, and only while the gate lives.
//
// Every member must be called on the executor it was made with, and `wake` runs there.
class BudgetGate {
 public:
  BudgetGate(memory::Budget& budget, asio::any_io_executor executor, std::function<void()> wake);
  ~BudgetGate();
  BudgetGate(const BudgetGate&) = delete;
  BudgetGate& operator=(const BudgetGate&) = delete;

  // Whether the budget is below its limit. When it is not, `wake` is posted once it is; asking
  // again meanwhile arranges nothing more.
  [[nodiscard]] bool has_room();

  struct Shared;

 private:
  memory::Budget& budget_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace plv::mcp
