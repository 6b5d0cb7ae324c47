/*
 * Implements Object's member lookup and insertion, which scan members in order, and the
 * signed-integer Value constructor.
 */
#include "platform/json/value.h"

#include <algorithm>

namespace plv::json {

const Value* Object::find(std::string_view key) const {
  for (const auto& member : members_) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

Value* Object::find(std::string_view key) {
  for (auto& member : members_) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

void Object::set(std::string key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  members_.emplace_back(std::move(key), std::move(value));
}

// Adds without looking for the key, so duplicates are the caller's concern. ObjectBuilder checks
// for them before calling it.
void Object::append(std::string key, Value value) {
  members_.emplace_back(std::move(key), std::move(value));
}

void Object::reserve(std::size_t count) { members_.reserve(count); }

bool operator==(const Object& a, const Object& b) { return a.members_ == b.members_; }

// Non-negative values are held as std::uint64_t and only negative ones as std::int64_t, like the
// reader's Unsigned and Negative split.
Value::Value(std::int64_t i) {
  if (i >= 0) {
    data_ = static_cast<std::uint64_t>(i);
  } else {
    data_ = i;
  }
}

}  // namespace plv::json
