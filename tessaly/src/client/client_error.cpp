/*
 * Gives a ClientError its display text by visiting its kind: a request error shows its own text, a
 * missing board reads "board 'x' not found", a message stays unchanged.
 */
#include "tessaly/src/client/client_error.h"

namespace tessaly::client {
namespace {

struct Display {
  std::string operator()(const ClientError::Request& e) const { return e.error.to_string(); }
  std::string operator()(const ClientError::BoardNotFound& e) const {
    std::string out = "board '";
    out += e.name;
    out += "' not found";
    return out;
  }
  std::string operator()(const ClientError::Message& e) const { return e.text; }
};

}  // namespace

std::string ClientError::to_string() const { return std::visit(Display{}, kind_); }

}  // namespace tessaly::client
