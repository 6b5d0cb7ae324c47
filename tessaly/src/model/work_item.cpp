#include "tessaly/src/model/work_item.h"

#include "tessaly/src/model/record_codec.h"

namespace tessaly::model {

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
      field("duration", &WorkItem::duration, Missing::Default, Null::Fails),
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
      field("duration", &WorkItemFull::duration, Missing::Default, Null::Fails),
      field("author", &WorkItemFull::author, Missing::Default, Null::Fails),
      field("text", &WorkItemFull::text, Missing::Default, Null::Fails),
  };
};

template struct Codec<WorkDuration>;
template struct Codec<WorkItem>;
template struct Codec<WorkItemFull>;

}  // namespace tessaly::model
