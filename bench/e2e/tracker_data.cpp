#include "bench/e2e/tracker_data.h"

#include <cstdio>
#include <fstream>
#include <set>

namespace e2e_bench {

namespace {

struct User {
  std::string id;
  std::string login;
  std::string full_name;
  std::string email;
  bool banned = false;
};

User current_user() {
  return {"1-0", "bench.runner", "Bench Runner", "bench.runner@example.com", false};
}

User listed_user(std::size_t number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05zu", number);
  const std::string login = std::string("user") + digits;
  return {"1-" + std::to_string(number), login, std::string("Bench User ") + digits,
          login + "@example.com", number % 7 == 0};
}

std::string_view boolean(bool value) { return value ? "true" : "false"; }

void append_body(std::string& out, const User& user) {
  out += R"({"login":")" + user.login + R"(","fullName":")" + user.full_name + R"(","email":")" +
         user.email + R"(","banned":)" + std::string(boolean(user.banned)) + R"(,"id":")" +
         user.id + R"(","$type":"User"})";
}

// The pretty form (two-space indent) at the given depth, escaped for a JSON string: every
// newline is "\n" and every quote "\"" (the generated texts hold nothing else to escape).
void append_text_in_line(std::string& out, const User& user, std::string_view indent) {
  const std::string inner = std::string(indent) + "  ";
  out += "{\\n";
  out += inner + R"(\"id\": \")" + user.id + "\\\",\\n";
  out += inner + R"(\"login\": \")" + user.login + "\\\",\\n";
  out += inner + R"(\"fullName\": \")" + user.full_name + "\\\",\\n";
  out += inner + R"(\"email\": \")" + user.email + "\\\",\\n";
  out += inner + R"(\"banned\": )" + std::string(boolean(user.banned)) + "\\n";
  out += std::string(indent) + "}";
}

// The text as a PCRE pattern that matches only itself.
std::string literal_pattern(std::string_view text) {
  std::string pattern;
  for (char c : text) {
    if (std::string_view(R"(\^$.|?*+()[]{}")").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

// Where a target is answered from, inside the server: a location of its own, reached only from
// the branch of its target, so that each body is served in its own framing.
std::string internal_path(const ServedBody& served) {
  return "/.served/" + std::string(served.file);
}

// nginx leaves out the Content-Length, and chunks the body, of any answer that its addition
// filter follows with another one (here one that adds nothing); read from the file in buffers
// rather than sent from it, the body goes out in chunks of the buffers' size, 32 KiB. The
// substitution filter would chunk it too, but scans every byte: 3 ms more per answer of the
// tracker's own time, on both sides.
constexpr std::string_view NOTHING_LOCATION =
    "location = /.served/nothing {\n  internal;\n  return 204;\n}\n";
constexpr std::string_view CHUNKED_FRAMING =
    "  addition_types *;\n  add_after_body /.served/nothing;\n  sendfile off;\n";

std::string internal_location(const ServedBody& served, const std::string& directory) {
  return "location = " + internal_path(served) + " {\n  internal;\n" +
         std::string(served.framing == Framing::Chunked ? CHUNKED_FRAMING : "") + "  alias " +
         directory + "/" + std::string(served.file) + ";\n}\n";
}

std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

// The location of one path: each target at it (path and query exactly) goes to its body, any
// other query is a 404.
std::string path_location(std::string_view path) {
  std::string location = "location = " + std::string(path) + " {\n";
  for (const auto& served : SERVED_BODIES) {
    if (path_of(served.target) != path) continue;
    location += "  if ($request_uri ~ \"^" + literal_pattern(served.target) + "$\") { rewrite ^ " +
                internal_path(served) + "? last; }\n";
  }
  return location + "  return 404;\n}\n";
}

}  // namespace

bool write_tracker_files(const std::string& directory) {
  std::ofstream locations(directory + "/locations.conf");
  locations << NOTHING_LOCATION;
  std::set<std::string_view> paths;
  for (const auto& served : SERVED_BODIES) {
    std::ofstream body(directory + "/" + std::string(served.file), std::ios::binary);
    body << served.body();
    locations << internal_location(served, directory);
    if (paths.insert(path_of(served.target)).second)
      locations << path_location(path_of(served.target));
    if (!body) return false;
  }
  return static_cast<bool>(locations);
}

std::string current_user_body() {
  std::string out;
  append_body(out, current_user());
  return out;
}

std::string listed_users_body() {
  std::string out = "[";
  for (std::size_t number = 1; number <= LISTED_USERS; ++number) {
    if (number > 1) out += ',';
    append_body(out, listed_user(number));
  }
  return out + "]";
}

std::string current_user_text_in_line() {
  std::string out;
  append_text_in_line(out, current_user(), "");
  return out;
}

std::string listed_users_text_in_line() {
  std::string out = "[\\n";
  for (std::size_t number = 1; number <= LISTED_USERS; ++number) {
    if (number > 1) out += ",\\n";
    out += "  ";
    append_text_in_line(out, listed_user(number), "  ");
  }
  return out + "\\n]";
}

}  // namespace e2e_bench
