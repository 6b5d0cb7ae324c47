/*
 * Turns ids into path segments, refusing an empty one with the caller's fixed text, and builds the
 * Message for an empty id that came from the tracker.
 */
#include "tessaly/src/api/path_ids.h"

#include "tessaly/src/client/tracker_client.h"

namespace tessaly::api::detail {

std::expected<std::string, client::ClientError> id_segment(std::string_view id,
                                                           std::string_view refusal) {
  if (id.empty()) return std::unexpected(client::ClientError::message(std::string(refusal)));
  return client::encode_path_segment(id);
}

client::ClientError empty_tracker_id(std::string_view what) {
  return client::ClientError::message("the tracker sent " + std::string(what) +
                                      " with an empty id");
}

}  // namespace tessaly::api::detail
