/*
 * Implements the byte count of EntryBudget and the error for a list longer than its $top asked
 * for.
 */
#include "tessaly/src/model/entry_budget.h"

namespace tessaly::model {

plv::json::Result<void> EntryBudget::keep(const plv::json::Reader& reader, std::size_t bytes) {
  // Written as bytes > max - kept rather than kept + bytes > max, so a huge byte count cannot
  // overflow the sum. kept only grows past this check and forget_kept resets it to 0, so it never
  // exceeds max and the subtraction cannot wrap.
  if (bytes > max_kept_bytes_ - kept_bytes_) {
    // The shift by 20 gives whole MiB: the default 64 << 20 bytes shows as "more than 64 MiB of
    // records".
    return std::unexpected(reader.error_here("more than " + std::to_string(max_kept_bytes_ >> 20) +
                                             " MiB of records"));
  }
  kept_bytes_ += bytes;
  return {};
}

}  // namespace tessaly::model

namespace tessaly::model::detail {

plv::json::ReadError more_than_asked(const plv::json::Reader& reader, std::size_t asked) {
  return reader.error_here("more than the " + std::to_string(asked) + " entries asked for");
}

}  // namespace tessaly::model::detail
