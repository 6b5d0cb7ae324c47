#include "tessaly/src/model/work_item.h"

#include "tessaly/src/model/record_codec.h"

namespace tessaly::model {

namespace {

// The member that holds a work item's duration; write_work_duration writes it too.
constexpr std::string_view DURATION_KEY = "duration";

}  // namespace

template <>
struct detail::RecordTable<WorkDuration> {
  static constexpr std::string_view NAME = "struct WorkDuration";
  static constexpr auto FIELDS = std::tuple{
      field("minutes", &WorkDuration::minutes, Missing::Default, Null::Fails),
      field("presentation", &WorkDuration::presentation, Missing::Default, Null::Fails),
  };
};

template <>
struct detail::RecordTable<WorkItem> {
  static constexpr std::string_view NAME = "struct WorkItem";
  static constexpr auto FIELDS = std::tuple{
      field("date", &WorkItem::date, Missing::Default, Null::Fails),
      field(DURATION_KEY, &WorkItem::duration, Missing::Default, Null::Fails),
      field("author", &WorkItem::author, Missing::Default, Null::Fails),
      field("text", &WorkItem::text, Missing::Default, Null::Fails),
  };
};

template <>
struct detail::RecordTable<WorkItemFull> {
  static constexpr std::string_view NAME = "struct WorkItemFull";
  static constexpr auto FIELDS = std::tuple{
      field("id", &WorkItemFull::id, Missing::Default, Null::Fails),
      field("date", &WorkItemFull::date, Missing::Default, Null::Fails),
      field(DURATION_KEY, &WorkItemFull::duration, Missing::Default, Null::Fails),
      field("author", &WorkItemFull::author, Missing::Default, Null::Fails),
      field("text", &WorkItemFull::text, Missing::Default, Null::Fails),
  };
};

template struct Codec<WorkDuration>;
template struct Codec<WorkItem>;
template struct Codec<WorkItemFull>;

plv::json::Result<WorkDuration> read_work_duration(plv::json::Reader& reader) {
  return Codec<WorkDuration>::read(reader);
}

plv::json::Result<std::vector<WorkItem>> read_work_item_list(plv::json::Reader& reader) {
  return Codec<WorkItem>::read_list(reader);
}

plv::json::Result<std::vector<WorkItemFull>> read_work_item_full_list(plv::json::Reader& reader) {
  return Codec<WorkItemFull>::read_list(reader);
}

void write_work_duration(plv::json::Writer& writer, const WorkDuration& duration) {
  writer.key(DURATION_KEY);
  Codec<WorkDuration>::write(writer, duration);
}

void write_work_item_list(plv::json::Writer& writer, const std::vector<WorkItem>& items) {
  Codec<WorkItem>::write_list(writer, items);
}

void write_work_item_full_list(plv::json::Writer& writer, const std::vector<WorkItemFull>& items) {
  Codec<WorkItemFull>::write_list(writer, items);
}

}  // namespace tessaly::model
