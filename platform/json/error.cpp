#include "platform/json/error.h"

namespace plv::json {

std::string ReadError::to_string() const {
  if (!position) return message;
  return message + " at line " + std::to_string(position->line) + " column " +
         std::to_string(position->column);
}

}  // namespace plv::json
