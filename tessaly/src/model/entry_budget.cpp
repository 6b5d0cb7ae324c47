#include "tessaly/src/model/entry_budget.h"

namespace tessaly::model::detail {

plv::json::ReadError more_than_asked(const plv::json::Reader& reader, std::size_t asked) {
  return reader.error_here("more than the " + std::to_string(asked) + " entries asked for");
}

}  // namespace tessaly::model::detail
