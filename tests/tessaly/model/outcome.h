#pragma once

// What a read gives, as one text a table of cases can hold: the record written compactly, or
// "error: " and the reader's message with its position, if any.

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/json/read_as.h"
#include "platform/json/reader.h"
#include "platform/json/writer.h"
#include "tessaly/src/model/all_records.h"

namespace tessaly::model::testing {

template <class T>
inline constexpr bool is_vector = false;
template <class T>
inline constexpr bool is_vector<std::vector<T>> = true;

template <class T>
void write_any(plv::json::Writer& writer, const T& read) {
  if constexpr (is_vector<T>) {
    write_list(writer, read);
  } else {
    write_record(writer, read);
  }
}

template <class T>
std::string compact(const T& read) {
  std::string text;
  plv::json::Writer writer(text, plv::json::Writer::Style::Compact);
  write_any(writer, read);
  return text;
}

// A whole body read as T, the way the client reads a response.
template <class T>
std::string from_text(std::string_view body) {
  auto read = plv::json::read_text<T>(body);
  if (!read) return "error: " + read.error().to_string();
  return compact(*read);
}

// The body parsed into a tree first, then read as T by the parsed-value reader.
template <class T>
std::string from_value(std::string_view body) {
  auto parsed = plv::json::parse(body);
  if (!parsed) return "unparsable test input: " + parsed.error().to_string();
  if constexpr (is_vector<T>) {
    auto read = read_list<typename T::value_type>(*parsed);
    if (!read) return "error: " + read.error().to_string();
    return compact(*read);
  } else {
    auto read = read_record<T>(*parsed);
    if (!read) return "error: " + read.error().to_string();
    return compact(*read);
  }
}

using Outcome = std::string (*)(std::string_view);

struct ReadCase {
  std::string_view what;
  Outcome read;
  std::string_view body;
  std::string_view expected;
};

}  // namespace tessaly::model::testing
