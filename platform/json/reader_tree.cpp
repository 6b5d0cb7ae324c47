// Reading whole values into a tree.
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/json/reader.h"

namespace plv::json {

namespace {

// Builds an object whose repeated keys keep their first place and take the last value.
// Small objects look keys up in place; a large one (a hostile body can hold many thousands of
// members) switches to a hash index so that reading stays linear.
class ObjectBuilder {
 public:
  void add(std::string key, Value value) {
    // find gives the earlier member's position, and overwriting it there keeps that member's place
    // while the later value wins.
    if (const auto at = find(key)) {
      (object_.begin() + static_cast<std::ptrdiff_t>(*at))->second = std::move(value);
      return;
    }
    // An empty index means it is not built yet. Once it is built, each new key is entered before
    // the append, because object_.size() is then the new member's position.
    if (!index_.empty()) index_.emplace(key, object_.size());
    object_.append(std::move(key), std::move(value));
    // The index is built when the 32nd distinct key arrives, holding positions 0 to 31. The 33rd
    // key then goes in at position 32. Duplicates never grow object_.
    if (index_.empty() && object_.size() == LINEAR_LIMIT) build_index();
  }

  Object take() { return std::move(object_); }

 private:
  static constexpr std::size_t LINEAR_LIMIT = 32;

  std::optional<std::size_t> find(const std::string& key) const {
    if (!index_.empty()) {
      const auto found = index_.find(key);
      if (found == index_.end()) return std::nullopt;
      return found->second;
    }
    std::size_t position = 0;
    for (const auto& member : object_) {
      if (member.first == key) return position;
      ++position;
    }
    return std::nullopt;
  }

  void build_index() {
    index_.reserve(LINEAR_LIMIT * 4);
    std::size_t position = 0;
    for (const auto& member : object_) index_.emplace(member.first, position++);
  }

  Object object_;
  std::unordered_map<std::string, std::size_t> index_;
};

// An element or member of a bounded tree takes one from its budget before it is built.
Result<void> take_one(BuildBudget* budget, const Reader& reader) {
  if (budget == nullptr) return {};
  return budget->take(reader);
}

}  // namespace

// Starting from levels_.size() counts the arrays and objects already open around the cursor, so a
// tree read inside them may use only the remaining levels.
Result<Value> Reader::read_value() { return parse_value(levels_.size(), nullptr); }

Result<Value> Reader::read_value(BuildBudget& budget) {
  return parse_value(levels_.size(), &budget);
}

// Recursion is bounded by the nesting limit: at most MAX_DEPTH frames.
Result<Value> Reader::parse_value(std::size_t open_levels, BuildBudget* budget) {
  // peek skips white space and any pending ':' but leaves the value's first byte unread. That is
  // why the array and object cases step over '[' and '{' themselves.
  auto kind = peek();
  if (!kind) return std::unexpected(std::move(kind).error());
  switch (*kind) {
    case Kind::Null: {
      auto null = read_null();
      if (!null) return std::unexpected(std::move(null).error());
      return Value();
    }
    case Kind::Bool: {
      auto value = read_bool();
      if (!value) return std::unexpected(std::move(value).error());
      return Value(*value);
    }
    case Kind::String: {
      auto text = read_string();
      if (!text) return std::unexpected(std::move(text).error());
      return Value(std::move(*text));
    }
    case Kind::Array: {
      // The depth is checked before the '[' is consumed, so the error points at it. Nesting here
      // is counted only through open_levels, and levels_ is left alone.
      auto depth = check_depth(open_levels);
      if (!depth) return std::unexpected(std::move(depth).error());
      ++index_;
      Array array;
      bool first = true;
      for (;;) {
        auto more = step_array(first);
        if (!more) return std::unexpected(std::move(more).error());
        if (!*more) break;
        // The budget is drawn before the element is parsed, so a spent budget fails at the
        // element's first byte. With a limit of 2, "[1,2,3]" fails at the 3.
        auto taken = take_one(budget, *this);
        if (!taken) return std::unexpected(std::move(taken).error());
        auto element = parse_value(open_levels + 1, budget);
        if (!element) return element;
        array.push_back(std::move(*element));
      }
      ++index_;
      return Value(std::move(array));
    }
    case Kind::Object: {
      auto depth = check_depth(open_levels);
      if (!depth) return std::unexpected(std::move(depth).error());
      ++index_;
      ObjectBuilder object;
      bool first = true;
      for (;;) {
        auto more = step_object(first);
        if (!more) return std::unexpected(std::move(more).error());
        if (!*more) break;
        auto taken = take_one(budget, *this);
        if (!taken) return std::unexpected(std::move(taken).error());
        // step_object leaves the cursor on the key's opening quote, and scan_string expects that
        // quote already consumed. The ':' is read directly here, not left pending as next_key
        // does.
        ++index_;
        std::string key;
        auto scanned = scan_string(&key);
        if (!scanned) return std::unexpected(std::move(scanned).error());
        auto colon = read_colon();
        if (!colon) return std::unexpected(std::move(colon).error());
        auto member = parse_value(open_levels + 1, budget);
        if (!member) return member;
        object.add(std::move(key), std::move(*member));
      }
      ++index_;
      return Value(object.take());
    }
    default: {
      // Numbers reach here as Unsigned or Negative from peek, but the Value follows
      // convert_number's kind. So "-0" and "1e2" become floats and "-5" a signed integer.
      auto number = parse_number();
      if (!number) return std::unexpected(std::move(number).error());
      switch (number->kind) {
        case Kind::Unsigned: return Value(number->unsigned_value);
        case Kind::Negative: return Value(number->negative_value);
        default: return Value(number->float_value);
      }
    }
  }
}

}  // namespace plv::json
