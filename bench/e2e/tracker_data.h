#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace e2e_bench {

// The fixed answers of the stand-in tracker and what plovane must make of them. Both sides come
// from the same generator, so the driver knows every byte it should get back.

inline constexpr std::size_t LISTED_USERS = 20000;

// The request targets plovane sends for the two tools measured here. The same 20,000 users
// are served at two targets: at the first with a Content-Length, at the second (asked with a
// query) without one, chunked, as trackers often send their big lists.
inline constexpr std::string_view CURRENT_USER_TARGET =
    "/api/users/me?fields=id,login,fullName,email,banned";
inline constexpr std::string_view LIST_USERS_TARGET =
    "/api/users?fields=id,login,fullName,email,banned&$top=20000";
inline constexpr std::string_view CHUNKED_QUERY = "chunked";
inline constexpr std::string_view CHUNKED_LIST_USERS_TARGET =
    "/api/users?fields=id,login,fullName,email,banned&$top=20000&query=chunked";

// The tracker's bodies: members in the tracker's own order, with its "$type".
[[nodiscard]] std::string current_user_body();
[[nodiscard]] std::string listed_users_body();

// How a body goes out: with its Content-Length, or chunked, its length unknown until it ends.
enum class Framing { Sized, Chunked };

// What the stand-in tracker serves: each exact request target (path and query) with its body.
struct ServedBody {
  std::string_view target;
  std::string_view file;
  std::string (*body)();
  Framing framing = Framing::Sized;
};
inline constexpr ServedBody SERVED_BODIES[] = {
    {CURRENT_USER_TARGET, "me.json", &current_user_body},
    {LIST_USERS_TARGET, "users.json", &listed_users_body},
    {CHUNKED_LIST_USERS_TARGET, "users-chunked.json", &listed_users_body, Framing::Chunked},
};

// Writes each body into `directory` and "locations.conf", nginx's locations that answer each
// target exactly as it is sent (any other query is a 404), in its framing; false when a file
// cannot be written.
[[nodiscard]] bool write_tracker_files(const std::string& directory);

// The result texts plovane answers with, as they stand inside the JSON string of the response
// line (already escaped).
[[nodiscard]] std::string current_user_text_in_line();
[[nodiscard]] std::string listed_users_text_in_line();

}  // namespace e2e_bench
