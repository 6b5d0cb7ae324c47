#pragma once

#include <memory>
#include <shared_mutex>
#include <span>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "platform/json/value.h"
#include "src/toolkit/argument_field.h"

namespace plovane {

inline constexpr std::string_view JSON_SCHEMA_DRAFT =
    "https://json-schema.org/draft/2020-12/schema";

// The input schema of an argument type with these fields: "type", "properties" (left out
// without fields), "required" (left out without required fields), "title", "$schema".
[[nodiscard]] plv::json::Object build_input_schema(std::string_view title,
                                                   std::span<const FieldInfo> fields);

// The schemas made on one thread, by argument type. Each thread has its own, so the lock is
// never contended; it is a read-write lock all the same so that lookups stay shared.
class SchemaCache {
 public:
  [[nodiscard]] static SchemaCache& for_this_thread();

  // Null when the type has no schema yet.
  [[nodiscard]] std::shared_ptr<const plv::json::Object> find(std::type_index type) const;
  // Replaces any earlier entry.
  void store(std::type_index type, std::shared_ptr<const plv::json::Object> schema);

 private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<const plv::json::Object>> schemas_;
};

// The cached schema of `type`, generated from `fields` on its first use on this thread.
[[nodiscard]] std::shared_ptr<const plv::json::Object> cached_input_schema(
    std::type_index type, std::string_view title, std::span<const FieldInfo> fields);

// The input schema of T, shared by every tool that takes T.
template <ArgumentType T>
[[nodiscard]] std::shared_ptr<const plv::json::Object> input_schema_for() {
  static constexpr auto FIELDS = field_infos<T>();
  return cached_input_schema(typeid(T), T::TITLE, FIELDS);
}

}  // namespace plovane
