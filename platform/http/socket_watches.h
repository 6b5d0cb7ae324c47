#pragma once

#include <curl/curl.h>

#include <asio/any_io_executor.hpp>
#include <asio/error_code.hpp>
#include <asio/strand.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace plv::http::detail {

// The sockets of one engine that are watched for libcurl, by descriptor, on the engine's strand.
//
// A socket the engine opened itself (opened()) stays listed from its opening to its closing
// (closing(), called before the descriptor is closed), whatever libcurl asks: its registration
// with the event loop is dropped at a removal or at the closing, always while the descriptor is
// still this socket's, never after its number went to another socket; and a removal that libcurl
// sends late, on behalf of a transfer that no longer uses the socket, is ignored. Sockets libcurl
// opened itself (its resolver's) are registered from its first request to its removal, which
// libcurl sends before it closes them.
class SocketWatches : public std::enable_shared_from_this<SocketWatches> {
 public:
  using Strand = asio::strand<asio::any_io_executor>;
  // A watched socket is ready: CURL_CSELECT_IN, CURL_CSELECT_OUT or CURL_CSELECT_ERR. Called on
  // the strand; it may close sockets and change requests.
  using Ready = std::function<void(curl_socket_t socket, int events)>;

  [[nodiscard]] static std::shared_ptr<SocketWatches> make(const Strand& strand, Ready ready);
  ~SocketWatches();
  SocketWatches(const SocketWatches&) = delete;
  SocketWatches& operator=(const SocketWatches&) = delete;

  // A socket the engine has just opened; false when it cannot be watched (it must not be used).
  [[nodiscard]] bool opened(curl_socket_t socket);
  // The engine is about to close its socket: its waits end and its registration is dropped.
  void closing(curl_socket_t socket);
  // libcurl's request for `socket` on behalf of `easy`: CURL_POLL_IN, _OUT, _INOUT or _REMOVE.
  void request(curl_socket_t socket, int what, CURL* easy);

  // While inactive (no exchange in flight) no wait is pending: a pending wait is work of the
  // context and would keep its run() from returning.
  void set_active(bool active);
  // The sockets the engine opened that no transfer has asked to have watched since its last
  // removal: its idle connections, when no transfer runs.
  [[nodiscard]] std::vector<curl_socket_t> unwatched_own() const;
  // Every socket the engine opened that it has not yet closed.
  [[nodiscard]] std::vector<curl_socket_t> own() const;
  [[nodiscard]] bool is_own(curl_socket_t socket) const;
  // Lets go of every socket and of the strand, before the context's services go away.
  void clear();

 private:
  struct Watch;
  SocketWatches(const Strand& strand, Ready ready);
  void arm(const std::shared_ptr<Watch>& watch);
  void on_ready(const std::shared_ptr<Watch>& watch, int direction, const asio::error_code& error);
  void forget(curl_socket_t socket);

  std::optional<Strand> strand_;
  Ready ready_;
  std::unordered_map<curl_socket_t, std::shared_ptr<Watch>> watches_;
  bool active_ = false;
};

}  // namespace plv::http::detail
