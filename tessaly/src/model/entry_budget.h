#pragma once

// What one read from the tracker may build. A body is read whole into records, so without a
// bound a small body of tiny entries ("[{},{},...]", or one value kept whole as "[0,0,...]")
// turns into a vast number of records or values: the readers count every entry of every list
// they read, nested lists included, and every element and member of every value they keep
// whole, and stop at the first one past the bound instead of decoding the rest.

#include <cstddef>
#include <limits>
#include <string>

#include "platform/json/reader.h"
#include "platform/json/reader_budget.h"

namespace tessaly::model {

// The most list entries one read may decode: one answer, or every page of a paged list, with
// the entries of nested lists, and the elements and members of the values kept whole, counted
// too. Above real use (140,000 users in one answer), and low enough that the largest record
// times this, with the growth of the vector that holds them, stays near 200 MB.
inline constexpr std::size_t MAX_LIST_ENTRIES = 250'000;

// No bound on the entries at a list's top level beyond the budget (nothing was asked with $top).
inline constexpr std::size_t UNASKED = std::numeric_limits<std::size_t>::max();

// The most one read may keep: the bytes of the answers it reads into records (what the records'
// texts take), and the records themselves, every page of a paged list counted. An answer text
// holds at least as much and may not pass 64 MiB either, so a read past this could not be sent.
inline constexpr std::size_t MAX_KEPT_BYTES = std::size_t{64} << 20;

// The entries a read may still decode. One budget is shared by every list and kept value of one
// answer, and by every page of a paged list, so that nesting or paging cannot multiply it.
// take(reader) takes one entry for the element at the reader; once the budget is spent, it
// fails there with "more than {limit} list entries".
//
// It also counts the bytes the read keeps: keep(reader, bytes) fails there, with "more than
// {limit} MiB of records", once they would pass `max_kept_bytes`.
class EntryBudget : public plv::json::BuildBudget {
 public:
  explicit EntryBudget(std::size_t entries = MAX_LIST_ENTRIES,
                       std::size_t max_kept_bytes = MAX_KEPT_BYTES)
      : BuildBudget(entries, "list entries"), max_kept_bytes_(max_kept_bytes) {}

  [[nodiscard]] plv::json::Result<void> keep(const plv::json::Reader& reader, std::size_t bytes);
  // For a read that drops what it has read so far (a search past a page without a match): the
  // entries stay taken, the bytes are no longer kept.
  void forget_kept() { kept_bytes_ = 0; }

 private:
  std::size_t max_kept_bytes_;
  std::size_t kept_bytes_ = 0;
};

namespace detail {

// The error for the element at the reader when a list's top level holds more than the `asked`
// entries of its request's $top: "more than the {asked} entries asked for". A tracker that
// sends more than it was asked for ignores paging, and every page would be as long.
[[nodiscard]] plv::json::ReadError more_than_asked(const plv::json::Reader& reader,
                                                   std::size_t asked);

}  // namespace detail
}  // namespace tessaly::model
