#pragma once

#include <cstddef>
#include <string>

namespace e2e {

// The body a tracker answers a users list of `count` entries with: about 100 bytes each.
inline std::string users_body(std::size_t count) {
  std::string body = "[";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    if (i > 0) body += ',';
    body += R"({"id":"1-)" + n + R"(","login":"user)" + n + R"(","fullName":"User )" + n +
            R"(","email":"user)" + n + R"(@example.com","banned":false})";
  }
  return body + "]";
}

}  // namespace e2e
