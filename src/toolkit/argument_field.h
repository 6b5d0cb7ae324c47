#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace plovane {

// The two kinds of value a tool argument can hold.
enum class FieldKind : std::uint8_t { Text, Uint32 };

// What the input schema and the reader's error texts need to know about one argument field.
struct FieldInfo {
  std::string_view name;
  FieldKind kind = FieldKind::Text;
  bool required = true;
  std::string_view description;
};

namespace detail {

// The member's C++ type says its kind and presence, so a table entry cannot contradict the
// record it fills: std::optional marks an optional field.
template <class Member>
struct FieldTraits;
template <>
struct FieldTraits<std::string> {
  static constexpr FieldKind KIND = FieldKind::Text;
  static constexpr bool REQUIRED = true;
};
template <>
struct FieldTraits<std::optional<std::string>> {
  static constexpr FieldKind KIND = FieldKind::Text;
  static constexpr bool REQUIRED = false;
};
template <>
struct FieldTraits<std::uint32_t> {
  static constexpr FieldKind KIND = FieldKind::Uint32;
  static constexpr bool REQUIRED = true;
};
template <>
struct FieldTraits<std::optional<std::uint32_t>> {
  static constexpr FieldKind KIND = FieldKind::Uint32;
  static constexpr bool REQUIRED = false;
};

}  // namespace detail

// One entry of an argument type's field table: the JSON name, the member it fills and the
// description published in the input schema.
template <class Record, class Member>
struct ArgField {
  std::string_view name;
  Member Record::*member;
  std::string_view description;

  [[nodiscard]] constexpr FieldInfo info() const {
    return {name, detail::FieldTraits<Member>::KIND, detail::FieldTraits<Member>::REQUIRED,
            description};
  }
};

template <class Record, class Member>
[[nodiscard]] constexpr ArgField<Record, Member> arg_field(std::string_view name,
                                                           Member Record::*member,
                                                           std::string_view description) {
  return {name, member, description};
}

// An argument type is a plain struct with its schema title and its field table, a tuple of
// ArgField in declaration order (a static function, since member pointers need the complete
// class):
//   static constexpr std::string_view TITLE = "GetUserArgs";
//   static constexpr auto fields() { return std::tuple{arg_field("login", &GetUserArgs::login,
//   "...")}; }
template <class T>
concept ArgumentType = std::default_initializable<T> && requires {
  { T::TITLE } -> std::convertible_to<std::string_view>;
  T::fields();
};

// The argument type of every tool that takes none: it accepts any object and skips every member.
struct NoArgs {
  static constexpr std::string_view TITLE = "NoArgs";
  static constexpr auto fields() { return std::tuple{}; }
};

template <ArgumentType T>
inline constexpr std::size_t FIELD_COUNT = std::tuple_size_v<decltype(T::fields())>;

// The table of T without its member pointers, in declaration order.
template <ArgumentType T>
[[nodiscard]] constexpr std::array<FieldInfo, FIELD_COUNT<T>> field_infos() {
  return std::apply(
      [](auto... field) { return std::array<FieldInfo, sizeof...(field)>{field.info()...}; },
      T::fields());
}

}  // namespace plovane
