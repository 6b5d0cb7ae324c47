#include "bench/e2e/tracker_data.h"

#include <cstdio>
#include <fstream>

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

std::string nginx_location(const ServedBody& served, const std::string& directory) {
  const std::string_view target = served.target;
  const std::string_view path = target.substr(0, target.find('?'));
  return "location = " + std::string(path) + " {\n  if ($request_uri !~ \"^" +
         literal_pattern(target) + "$\") { return 404; }\n  alias " + directory + "/" +
         std::string(served.file) + ";\n}\n";
}

}  // namespace

bool write_tracker_files(const std::string& directory) {
  std::ofstream locations(directory + "/locations.conf");
  for (const auto& served : SERVED_BODIES) {
    std::ofstream body(directory + "/" + std::string(served.file), std::ios::binary);
    body << served.body();
    locations << nginx_location(served, directory);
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
