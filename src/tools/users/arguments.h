/*
 * Holds the argument structs of the user tools, each with a TITLE and a fields() tuple of key,
 * member pointer and description.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "src/toolkit/argument_field.h"

namespace plovane::tools {

struct ListUsersArgs {
  std::optional<std::string> query;
  // When absent, run_list_users asks for 100, matching the description; a given 0 is passed on as
  // 0.
  std::optional<std::uint32_t> top;

  static constexpr std::string_view TITLE = "ListUsersArgs";
  static constexpr auto fields() {
    return std::tuple{
        arg_field("query", &ListUsersArgs::query,
                  "Query string to filter users (matches login, full name, or email)."),
        arg_field("top", &ListUsersArgs::top, "Maximum number of users to return (default 100)."),
    };
  }
};

struct GetUserArgs {
  // A plain string, not optional, passed to the user lookup as given.
  std::string login;

  static constexpr std::string_view TITLE = "GetUserArgs";
  static constexpr auto fields() {
    return std::tuple{arg_field("login", &GetUserArgs::login, "User login to look up.")};
  }
};

}  // namespace plovane::tools
