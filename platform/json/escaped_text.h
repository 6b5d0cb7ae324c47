#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace plv::json {

// A text kept in the form it takes between the quotes of a JSON string: escaped as the writers
// escape, without the quotes. A large text written once in this form (by a Writer placed
// inside a string) goes into an enclosing document, such as a protocol line, without a second
// escaping pass or a second buffer.
class EscapedText {
 public:
  EscapedText() = default;  // the empty text

  // The escaped form of a plain text.
  [[nodiscard]] static EscapedText escape(std::string_view text);
  // Takes bytes that are already in the escaped form, as a Writer placed inside a string writes
  // them; nothing is checked.
  [[nodiscard]] static EscapedText adopt(std::string escaped) {
    return EscapedText(std::move(escaped));
  }

  [[nodiscard]] const std::string& escaped() const { return escaped_; }
  // The escaped bytes, buffer and all.
  [[nodiscard]] std::string take() && { return std::move(escaped_); }

  // The plain text back.
  [[nodiscard]] std::string text() const;

  friend bool operator==(const EscapedText&, const EscapedText&) = default;
  // Whether this is the given plain text (escaping is one to one).
  friend bool operator==(const EscapedText& escaped, std::string_view text);

 private:
  explicit EscapedText(std::string escaped) : escaped_(std::move(escaped)) {}

  std::string escaped_;
};

// Prints the plain text.
std::ostream& operator<<(std::ostream& out, const EscapedText& text);

}  // namespace plv::json
