#pragma once

#include <curl/curl.h>

#include <asio/any_io_executor.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/http/shared_caches.h"
#include "platform/http/transfer.h"

namespace plv::http::detail {

// One libcurl multi handle driven by one Asio execution context through libcurl's socket
// interface: libcurl names the sockets to watch and when to wake it; each socket is watched
// with async_wait, the wake-up is a steady_timer, and curl_multi_socket_action runs from those
// handlers. Nothing sleeps inside libcurl and the engine has no thread of its own.
//
// Everything the engine does runs on a strand of its context, so that the context may be run by
// any number of threads. A finished exchange is completed after libcurl has returned, never from
// inside one of its callbacks; the completion may start further exchanges on the same engine.
// While no exchange is in flight the engine keeps no wait pending, so that it never keeps its
// context's run() from returning.
class Engine : public std::enable_shared_from_this<Engine> {
 public:
  struct Limits {
    // Transfers running at once, and so connections open at once; the others wait in the
    // engine's queue. As many idle connections are kept for reuse.
    std::size_t max_connections;
    // The whole-request deadline every transfer of this engine was configured with.
    std::chrono::milliseconds deadline;
  };

  // Null when libcurl cannot give a multi handle. `executor` is an executor of the context.
  [[nodiscard]] static std::shared_ptr<Engine> make(const asio::any_io_executor& executor,
                                                    std::shared_ptr<SharedCaches> caches,
                                                    Limits limits);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // From any thread while the context lives. The transfer joins the multi handle, or the queue,
  // on the strand: at once when called on it, or from a thread of the context while the strand
  // is free. After close() it is abandoned instead.
  void start(std::unique_ptr<Transfer> transfer);
  // From any thread: on the strand, abandons every exchange in flight and lets libcurl go.
  void close();
  // From the context's shutdown, when none of its handlers runs: abandons every exchange and lets
  // go of every Asio object, before the context's services go away.
  void shut_down();

 private:
  struct Watch;
  struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
  };
  using Strand = asio::strand<asio::any_io_executor>;

  // A transfer waiting for one of the engine's connections, and when its deadline passes.
  struct Queued {
    std::unique_ptr<Transfer> transfer;
    std::chrono::steady_clock::time_point deadline;
  };
  using Finished = std::vector<std::pair<std::unique_ptr<Transfer>, CURLcode>>;

  Engine(const asio::any_io_executor& executor, std::shared_ptr<SharedCaches> caches,
         Limits limits);

  void adopt(std::unique_ptr<Transfer> transfer);
  void abandon_later(std::unique_ptr<Transfer> transfer);
  void end_all();

  static int on_socket(CURL* easy, curl_socket_t socket, int what, void* self, void* watch);
  static int on_timer(CURLM* multi, long timeout_ms, void* self);
  void watch(curl_socket_t socket, int what);
  void wake_after(long timeout_ms);

  void arm(const std::shared_ptr<Watch>& watch);
  void arm_timer();
  void schedule_wake();
  void arm_all();
  void disarm_all();
  void on_ready(const std::shared_ptr<Watch>& watch, int direction, const asio::error_code& error);
  void on_timer_fired(std::uint64_t generation);
  void on_due();
  // Hands libcurl an event (a socket's readiness, or CURL_SOCKET_TIMEOUT), then completes the
  // transfers it finished.
  void act(curl_socket_t socket, int events);
  void complete_finished();
  static void complete(Finished& finished);

  // libcurl is given at most `max_connections` transfers, so that none waits in its own queue:
  // libcurl checks a deadline only once the transfer holds a connection, and every removal
  // searches its queue. The others wait in `queue_`, in order of their deadlines; a transfer
  // that leaves it gets the time left, and one whose deadline passes there ends as libcurl's own
  // timeout would end it.
  void launch(std::unique_ptr<Transfer> transfer);
  void start_queued(Finished& overdue);
  void arm_sweep();
  void on_sweep();

  // Reset by shut_down(): a strand or timer must not outlive its context's services.
  std::optional<Strand> strand_;
  std::optional<asio::steady_timer> timer_;
  std::shared_ptr<SharedCaches> caches_;  // outlives multi_ and every easy handle
  std::unique_ptr<CURLM, MultiDeleter> multi_;
  std::unordered_map<curl_socket_t, std::shared_ptr<Watch>> watches_;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> running_;  // those libcurl holds
  Limits limits_;
  std::deque<Queued> queue_;
  std::optional<asio::steady_timer> sweep_;
  bool sweep_armed_ = false;

  // The wake-up libcurl asked for, and the one wait armed for it: a wait that fires early or is
  // no longer wanted re-arms or does nothing, instead of being cancelled on every change.
  std::optional<std::chrono::steady_clock::time_point> due_;
  bool timer_armed_ = false;
  bool wake_posted_ = false;
  std::uint64_t timer_generation_ = 0;
  bool closed_ = false;

  std::mutex mutex_;
  bool context_gone_ = false;  // guarded by mutex_: close() posts nothing once it is set
};

}  // namespace plv::http::detail
