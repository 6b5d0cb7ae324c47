#pragma once

// A whole answer that holds one list, read under the bounds of entry_budget.h: the entries its
// request asked for with $top, and the budget of the read it belongs to.

#include <concepts>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json/reader.h"
#include "platform/json/value.h"
#include "tessaly/src/model/entry_budget.h"
#include "tessaly/src/model/record_io.h"

namespace tessaly::model {

namespace detail {

// A JSON array of any values ("a sequence"), each element one entry of the budget, and each
// element and member inside it one more.
[[nodiscard]] plv::json::Result<std::vector<plv::json::Value>> read_value_entries(
    plv::json::Reader& reader, EntryBudget& budget, std::size_t asked);

}  // namespace detail

// A whole answer read as one JSON value that the caller reads further itself, with only white
// space around it: every element and member in it one entry of `budget`.
[[nodiscard]] plv::json::Result<plv::json::Value> read_value_text(std::string_view text,
                                                                  EntryBudget& budget);

// A list holds records, or JSON values that the caller reads further itself.
template <class Entry>
concept ListEntry = Record<Entry> || std::same_as<Entry, plv::json::Value>;

// The list that makes up the whole of `text`, with only white space around it. Fails at the
// first top-level entry past `asked`, or at the first entry anywhere once `budget` is spent (at
// the start, when the text alone passes what the read may keep).
template <ListEntry Entry>
[[nodiscard]] plv::json::Result<std::vector<Entry>> read_list_text(std::string_view text,
                                                                   EntryBudget& budget,
                                                                   std::size_t asked = UNASKED) {
  plv::json::Reader reader(text);
  // What the records' texts will take comes from the answer's bytes.
  auto kept = budget.keep(reader, text.size());
  if (!kept) return std::unexpected(std::move(kept).error());
  plv::json::Result<std::vector<Entry>> list;
  if constexpr (Record<Entry>) {
    list = Codec<Entry>::read_list(reader, budget, asked);
  } else {
    list = detail::read_value_entries(reader, budget, asked);
  }
  if (!list) return list;
  auto end = reader.finish();
  if (!end) return std::unexpected(std::move(end).error());
  return list;
}

}  // namespace tessaly::model
