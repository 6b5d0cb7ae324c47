#pragma once

#include <concepts>
#include <cstdint>
#include <string_view>

namespace plv::log {

// One named value of an event. A field refers to its name and text without copying them: build
// it in the call that emits the event, so that the referenced strings outlive the write.
class Field {
 public:
  enum class Form : std::uint8_t { Display, DebugText, Signed, Unsigned, Boolean };

  // Written as is.
  [[nodiscard]] static Field display(std::string_view name, std::string_view value) {
    return Field(name, Form::Display, value, 0);
  }
  // Written in double quotes with escapes, so that blanks and control characters show.
  [[nodiscard]] static Field debug(std::string_view name, std::string_view value) {
    return Field(name, Form::DebugText, value, 0);
  }
  // Integers and booleans read the same in either form.
  template <std::integral T>
  [[nodiscard]] static Field debug(std::string_view name, T value) {
    if constexpr (std::same_as<T, bool>) {
      return Field(name, Form::Boolean, {}, value ? 1 : 0);
    } else if constexpr (std::signed_integral<T>) {
      return Field(name, Form::Signed, {}, static_cast<std::uint64_t>(value));
    } else {
      return Field(name, Form::Unsigned, {}, static_cast<std::uint64_t>(value));
    }
  }
  template <std::integral T>
  [[nodiscard]] static Field display(std::string_view name, T value) {
    return debug(name, value);
  }

  [[nodiscard]] std::string_view name() const { return name_; }
  [[nodiscard]] Form form() const { return form_; }
  [[nodiscard]] std::string_view text() const { return text_; }
  // The integer's bits: reinterpret as signed for Form::Signed.
  [[nodiscard]] std::uint64_t bits() const { return bits_; }

 private:
  Field(std::string_view name, Form form, std::string_view text, std::uint64_t bits)
      : name_(name), text_(text), bits_(bits), form_(form) {}

  std::string_view name_;
  std::string_view text_;
  std::uint64_t bits_;
  Form form_;
};

}  // namespace plv::log
