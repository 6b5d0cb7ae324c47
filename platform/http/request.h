#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace plv::http {

enum class Method : std::uint8_t { Get, Post, Delete };

// One request. The client sends exactly these headers besides what HTTP/1.1 itself needs (Host,
// Content-Length): "Authorization: Bearer <token>", "Accept: application/json" and, on a POST,
// "Content-Type: application/json" with `body`.
struct Request {
  Method method = Method::Get;
  std::string url;
  std::string token;
  std::string body;  // sent only with Method::Post
};

// A response whose head and whole body arrived, whatever its status.
struct Response {
  std::uint16_t status = 0;
  std::string body;
};

// Why no whole response came back, with the text the user sees.
struct Failure {
  enum class Stage : std::uint8_t {
    // Nothing usable arrived: the request could not be formed, the connection failed, or the
    // deadline passed before the response head was complete.
    NoResponse,
    // The final response head arrived (its status is in `status`) but its body did not come
    // whole: the connection broke or the deadline passed while it was read.
    Body,
  };

  Stage stage = Stage::NoResponse;
  std::uint16_t status = 0;
  std::string description;
};

using Outcome = std::expected<Response, Failure>;

}  // namespace plv::http
