#pragma once

// A bound on how much a read may build. A small text can describe a vast tree ("[0,0,...]" is
// two bytes an element, each element a Value many times that size), so a reader of untrusted
// text counts what it builds against one budget and stops at the first element past it.

#include <cstddef>
#include <expected>
#include <string_view>

#include "platform/json/error.h"

namespace plv::json {

class Reader;

// A count of the array elements and object members that the reads given it may still build.
// One budget is meant to be shared by every read of one answer, so that reading many values,
// or values nested in lists, cannot multiply it.
class BuildBudget {
 public:
  // `what` names what is counted in the error ("list entries"); it must outlive the budget.
  BuildBudget(std::size_t limit, std::string_view what) : limit_(limit), what_(what) {}

  // Takes one for the element (or member) whose first byte (or key) is next at the reader;
  // once `limit` are taken, fails there (error_here()) with "more than {limit} {what}".
  [[nodiscard]] std::expected<void, ReadError> take(const Reader& reader) {
    if (taken_ == limit_) return std::unexpected(spent(reader));
    ++taken_;
    return {};
  }

  [[nodiscard]] std::size_t taken() const { return taken_; }
  [[nodiscard]] std::size_t left() const { return limit_ - taken_; }

 private:
  [[nodiscard]] ReadError spent(const Reader& reader) const;

  std::size_t limit_;
  std::size_t taken_ = 0;
  std::string_view what_;
};

}  // namespace plv::json
