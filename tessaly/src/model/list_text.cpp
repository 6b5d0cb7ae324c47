#include "tessaly/src/model/list_text.h"

#include "tessaly/src/model/text_record_reader.h"

namespace tessaly::model {

plv::json::Result<plv::json::Value> read_value_text(std::string_view text, EntryBudget& budget) {
  plv::json::Reader reader(text);
  auto value = reader.read_value(budget);
  if (!value) return value;
  auto end = reader.finish();
  if (!end) return std::unexpected(std::move(end).error());
  return value;
}

}  // namespace tessaly::model

namespace tessaly::model::detail {

plv::json::Result<std::vector<plv::json::Value>> read_value_entries(plv::json::Reader& reader,
                                                                    EntryBudget& budget,
                                                                    std::size_t asked) {
  auto begun = reader.begin_array();
  if (!begun) return std::unexpected(std::move(begun).error());
  TextInput input{reader, budget};
  std::vector<plv::json::Value> values;
  std::size_t count = 0;
  for (;;) {
    auto more = reader.next_element();
    if (!more) return std::unexpected(std::move(more).error());
    if (!*more) break;
    auto admitted = admit_entry(input, count, asked);
    if (!admitted) return std::unexpected(std::move(admitted).error());
    auto value = reader.read_value(budget);
    if (!value) return std::unexpected(std::move(value).error());
    values.push_back(std::move(*value));
  }
  auto ended = reader.end_array();
  if (!ended) return std::unexpected(std::move(ended).error());
  return values;
}

}  // namespace tessaly::model::detail
