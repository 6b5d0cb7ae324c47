/*
 * Reads JSON values that the caller interprets itself, either a whole answer or the elements of an
 * array, with every element and member charged to an EntryBudget.
 */
#include "tessaly/src/model/list_text.h"

#include "tessaly/src/model/text_record_reader.h"

namespace tessaly::model {

plv::json::Result<plv::json::Value> read_value_text(std::string_view text, EntryBudget& budget) {
  plv::json::Reader reader(text);
  // The keep step comes before any parsing, so an oversized answer fails without reading any of
  // its values.
  auto kept = budget.keep(reader, text.size());
  if (!kept) return std::unexpected(std::move(kept).error());
  auto value = reader.read_value(budget);
  if (!value) return value;
  // finish must succeed before the value is returned, so trailing non-space text makes the whole
  // read fail.
  auto end = reader.finish();
  if (!end) return std::unexpected(std::move(end).error());
  return value;
}

}  // namespace tessaly::model

namespace tessaly::model::detail {

plv::json::Result<std::vector<plv::json::Value>> read_value_entries(plv::json::Reader& reader,
                                                                    EntryBudget& budget,
                                                                    std::size_t asked) {
  TextInput input{reader, budget};
  // The lambda reads each element whole under the same budget. Counting the top-level elements
  // against asked is left to read_admitted_elements.
  return read_admitted_elements<plv::json::Value>(input, asked,
                                                  [&] { return reader.read_value(budget); });
}

}  // namespace tessaly::model::detail
