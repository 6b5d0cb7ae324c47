#include "platform/http/socket_watches.h"

#include <asio/error.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <utility>

namespace plv::http::detail {

// The descriptor only watches: the socket is closed by its owner, so the descriptor lets go of it
// (release) instead of closing it.
struct SocketWatches::Watch {
  Watch(const Strand& strand, curl_socket_t socket, bool own)
      : descriptor(strand), socket(socket), own(own) {}
  ~Watch() { let_go(); }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  // Aborts the waits still pending (their handlers see `gone`) and drops the registration.
  void let_go() {
    gone = true;
    if (descriptor.is_open()) (void)descriptor.release();
  }
  void cancel() {
    asio::error_code ignored;
    descriptor.cancel(ignored);
  }
  // Drops the registration but keeps the socket listed. Registering again reports readiness
  // that came meanwhile, which a registration kept through a pause might never report.
  void unregister() {
    if (descriptor.is_open()) (void)descriptor.release();
  }
  [[nodiscard]] bool registered() {
    if (descriptor.is_open()) return true;
    asio::error_code error;
    descriptor.assign(socket, error);
    return !error;
  }

  asio::posix::stream_descriptor descriptor;
  curl_socket_t socket;
  bool own;
  CURL* asked_by = nullptr;  // the transfer whose request is in force
  int wanted = 0;            // CURL_POLL_IN, CURL_POLL_OUT or both
  bool reading = false;
  bool writing = false;
  bool gone = false;
};

std::shared_ptr<SocketWatches> SocketWatches::make(const Strand& strand, Ready ready) {
  return std::shared_ptr<SocketWatches>(new SocketWatches(strand, std::move(ready)));
}

SocketWatches::SocketWatches(const Strand& strand, Ready ready)
    : strand_(strand), ready_(std::move(ready)) {}

SocketWatches::~SocketWatches() { clear(); }

bool SocketWatches::opened(curl_socket_t socket) {
  if (!strand_) return false;
  // A number still listed belongs to a socket closed without closing(): its entry is dropped
  // before the new socket is registered, so that it cannot drop the new registration later.
  forget(socket);
  auto watch = std::make_shared<Watch>(*strand_, socket, true);
  asio::error_code error;
  watch->descriptor.assign(socket, error);
  if (error) return false;
  watches_.emplace(socket, std::move(watch));
  return true;
}

void SocketWatches::closing(curl_socket_t socket) { forget(socket); }

void SocketWatches::forget(curl_socket_t socket) {
  const auto found = watches_.find(socket);
  if (found == watches_.end()) return;
  found->second->let_go();
  watches_.erase(found);
}

void SocketWatches::request(curl_socket_t socket, int what, CURL* easy) {
  auto found = watches_.find(socket);
  if (what == CURL_POLL_REMOVE) {
    if (found == watches_.end()) return;
    const auto& watch = found->second;
    if (!watch->own) {
      forget(socket);
      return;
    }
    // A removal on behalf of a transfer other than the one whose request is in force comes from
    // a transfer that has left the socket: the one now using it still waits on it.
    if (watch->asked_by != nullptr && watch->asked_by != easy) return;
    watch->asked_by = nullptr;
    watch->wanted = 0;
    watch->unregister();
    return;
  }
  if (!strand_) return;
  if (found == watches_.end()) {
    auto made = std::make_shared<Watch>(*strand_, socket, false);
    asio::error_code error;
    made->descriptor.assign(socket, error);
    // An unwatched socket leaves its transfer to end by its deadline.
    if (error) return;
    found = watches_.emplace(socket, std::move(made)).first;
  }
  // An unwatched socket leaves its transfer to end by its deadline.
  if (!found->second->registered()) return;
  found->second->asked_by = easy;
  found->second->wanted = what;
  arm(found->second);
}

void SocketWatches::set_active(bool active) {
  active_ = active;
  for (auto& [socket, watch] : watches_) {
    if (active) {
      arm(watch);
    } else {
      watch->cancel();
    }
  }
}

std::vector<curl_socket_t> SocketWatches::unwatched_own() const {
  std::vector<curl_socket_t> sockets;
  for (const auto& [socket, watch] : watches_) {
    if (watch->own && watch->wanted == 0) sockets.push_back(socket);
  }
  return sockets;
}

std::vector<curl_socket_t> SocketWatches::own() const {
  std::vector<curl_socket_t> sockets;
  for (const auto& [socket, watch] : watches_) {
    if (watch->own) sockets.push_back(socket);
  }
  return sockets;
}

bool SocketWatches::is_own(curl_socket_t socket) const {
  const auto found = watches_.find(socket);
  return found != watches_.end() && found->second->own;
}

void SocketWatches::clear() {
  for (auto& [socket, watch] : watches_) watch->let_go();
  watches_.clear();
  strand_.reset();
}

void SocketWatches::arm(const std::shared_ptr<Watch>& watch) {
  if (!active_ || watch->gone || !watch->descriptor.is_open()) return;
  const auto wait = [&](asio::posix::descriptor_base::wait_type type, int direction) {
    watch->descriptor.async_wait(
        type, [self = shared_from_this(), watch, direction](const asio::error_code& error) {
          self->on_ready(watch, direction, error);
        });
  };
  if ((watch->wanted & CURL_POLL_IN) && !watch->reading) {
    watch->reading = true;
    wait(asio::posix::descriptor_base::wait_read, CURL_CSELECT_IN);
  }
  if ((watch->wanted & CURL_POLL_OUT) && !watch->writing) {
    watch->writing = true;
    wait(asio::posix::descriptor_base::wait_write, CURL_CSELECT_OUT);
  }
}

void SocketWatches::on_ready(const std::shared_ptr<Watch>& watch, int direction,
                             const asio::error_code& error) {
  (direction == CURL_CSELECT_IN ? watch->reading : watch->writing) = false;
  if (watch->gone) return;
  if (error == asio::error::operation_aborted) {
    // Cancelled while idle or by a removal; a request may have come since.
    arm(watch);
    return;
  }
  const int wanted = direction == CURL_CSELECT_IN ? CURL_POLL_IN : CURL_POLL_OUT;
  if ((watch->wanted & wanted) == 0 || !active_) return;
  ready_(watch->socket, error ? CURL_CSELECT_ERR : direction);
  arm(watch);
}

}  // namespace plv::http::detail
