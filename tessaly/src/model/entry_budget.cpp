#include "tessaly/src/model/entry_budget.h"

#include <utility>

namespace tessaly::model {

plv::json::Result<void> EntryBudget::take(const plv::json::Reader& reader) {
  if (taken_ == limit_) {
    return std::unexpected(
        reader.error_here("more than " + std::to_string(limit_) + " list entries"));
  }
  ++taken_;
  return {};
}

namespace detail {

plv::json::ReadError more_than_asked(const plv::json::Reader& reader, std::size_t asked) {
  return reader.error_here("more than the " + std::to_string(asked) + " entries asked for");
}

}  // namespace detail
}  // namespace tessaly::model
