#pragma once

#include <string>
#include <variant>

#include "tessaly/src/client/request_error.h"

namespace tessaly::client {

// The error of every endpoint operation, and the only one the tool bodies see; its display text
// is what the user reads.
class ClientError {
 public:
  // A failed exchange, shown with its own text.
  struct Request {
    RequestError error;
  };
  // "board '{}' not found", with the name as the caller gave it.
  struct BoardNotFound {
    std::string name;
  };
  // A ready text (a failed input check, a missing project...), shown unchanged.
  struct Message {
    std::string text;
  };
  using Kind = std::variant<Request, BoardNotFound, Message>;

  // The one conversion from the HTTP core's error: implicit, so that an operation passes a
  // RequestError on with a plain co_return.
  ClientError(RequestError error) : kind_(Request{std::move(error)}) {}
  ClientError(BoardNotFound error) : kind_(std::move(error)) {}
  ClientError(Message error) : kind_(std::move(error)) {}

  [[nodiscard]] static ClientError message(std::string text) { return Message{std::move(text)}; }
  [[nodiscard]] static ClientError board_not_found(std::string name) {
    return BoardNotFound{std::move(name)};
  }

  [[nodiscard]] const Kind& kind() const { return kind_; }
  [[nodiscard]] std::string to_string() const;

 private:
  Kind kind_;
};

}  // namespace tessaly::client
