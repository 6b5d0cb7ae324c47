/*
 * Builds the error a spent BuildBudget reports, at the reader's current position, naming its
 * limit.
 */
#include "platform/json/reader_budget.h"

#include <string>

#include "platform/json/reader.h"

namespace plv::json {

ReadError BuildBudget::spent(const Reader& reader) const {
  return reader.error_here("more than " + std::to_string(limit_) + " " + std::string(what_));
}

}  // namespace plv::json
