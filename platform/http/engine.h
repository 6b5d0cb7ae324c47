#pragma once

#include <curl/curl.h>

#include <asio/any_io_executor.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "platform/http/connection_cap.h"
#include "platform/http/deadline.h"
#include "platform/http/paused_bodies.h"
#include "platform/http/request.h"
#include "platform/http/shared_caches.h"
#include "platform/http/socket_watches.h"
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
//
// The engine opens and closes its sockets itself, so that a socket's watch always ends before its
// descriptor is closed, and knows which transfer each connection carries; keeps every exchange's
// deadline on its own timer, whatever libcurl does; holds a slot of the client's connection cap
// for each connection it keeps, giving up only connections that carry no transfer; and pauses a
// transfer whose body would grow while the memory budget is over.
class Engine : public std::enable_shared_from_this<Engine> {
 public:
  struct Limits {
    // The most connections libcurl keeps for this engine; the client's cap holds them all.
    std::size_t max_connections;
    // The time each exchange is given until its body has been read; time spent waiting for
    // memory does not count. A GET's time starts when it is started, so that it includes any wait
    // for a connection slot. A change (POST, DELETE) must never go out without its whole time to
    // be answered: its time starts when it gets a slot, and it waits for one at most this long,
    // failing unsent if none comes.
    std::chrono::milliseconds deadline;
  };

  // Null when libcurl cannot give a multi handle. `executor` is an executor of the context.
  [[nodiscard]] static std::shared_ptr<Engine> make(const asio::any_io_executor& executor,
                                                    std::shared_ptr<SharedCaches> caches,
                                                    std::shared_ptr<ConnectionCap> cap,
                                                    std::shared_ptr<PausedBodies> paused,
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

  // An exchange that has not ended is started this long before its deadline at the latest: one
  // with less time left fails at once instead of taking a connection.
  static constexpr std::chrono::milliseconds START_MARGIN{10};

 private:
  struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
  };
  using Strand = asio::strand<asio::any_io_executor>;
  using Clock = Deadline::Clock;

  // What libcurl is handed for opening a transfer's sockets, so that the engine learns which
  // transfer each new connection is for.
  struct SocketOpener {
    Engine* engine;
    CURL* easy;
  };
  struct Running {
    std::unique_ptr<Transfer> transfer;
    Deadline deadline;
    std::multimap<Clock::time_point, CURL*>::iterator due;  // in dues_ while the clock runs
    PausedBodies::Id id;
    bool paused = false;
    SocketOpener opener;  // stays in place: the node of running_ does not move
    // The connection it last opened or asked to have watched; it carries the transfer while
    // carriers_ names the transfer for it.
    curl_socket_t socket = CURL_SOCKET_BAD;
  };
  // A transfer waiting for a connection slot, or for memory. Every queued transfer's clock has
  // the same length and stops and restarts with the others', so the queue stays in the order in
  // which the clocks run out. For a GET it is the exchange's deadline; for a change, the bound
  // of its wait for a slot, its deadline starting only once it has one.
  struct Queued {
    std::unique_ptr<Transfer> transfer;
    Deadline clock;
    bool change;
  };
  // libcurl's result, or the failure of a change that was never sent.
  using Ending = std::variant<CURLcode, Failure>;
  using Finished = std::vector<std::pair<std::unique_ptr<Transfer>, Ending>>;

  Engine(const asio::any_io_executor& executor, std::shared_ptr<SharedCaches> caches,
         std::shared_ptr<ConnectionCap> cap, std::shared_ptr<PausedBodies> paused, Limits limits);

  void adopt(std::unique_ptr<Transfer> transfer);
  void abandon_later(std::unique_ptr<Transfer> transfer);
  void complete_later(Finished finished);
  void end_all();
  // Posts `work` to the strand unless the context is going away.
  template <class Work>
  void post_unless_gone(Work work);

  // libcurl's callbacks.
  static int on_socket(CURL* easy, curl_socket_t socket, int what, void* self, void* watch);
  static int on_timer(CURLM* multi, long timeout_ms, void* self);
  // `opener` is the transfer's SocketOpener.
  static curl_socket_t on_open_socket(void* opener, curlsocktype purpose, curl_sockaddr* address);
  static int on_close_socket(void* self, curl_socket_t socket);
  void wake_after(long timeout_ms);

  void arm_timer();
  void schedule_wake();
  void set_active(bool active);
  void on_timer_fired(std::uint64_t generation);
  void on_due();
  // Hands libcurl an event (a socket's readiness, or CURL_SOCKET_TIMEOUT), then completes the
  // transfers it finished.
  void act(curl_socket_t socket, int events);
  void complete_finished();
  // After transfers ended: slots, the queue, timers, and then the completions.
  void after_changes(Finished& finished);
  static void complete(Finished& finished);

  // libcurl is given only the transfers that hold a connection slot, so that none waits in its
  // own queue (where no deadline of ours could reach it, and every removal searches it). The
  // others wait in `queue_`, in order of their deadlines.
  void launch(std::unique_ptr<Transfer> transfer, Deadline deadline);
  void start_queued(Finished& overdue);
  // A queued transfer whose clock ran out ends without having been sent.
  void end_queued(Queued& queued, Finished& overdue) const;
  std::unique_ptr<Transfer> take_out(CURL* easy);

  // Which running transfer each connection carries, learned when a transfer opens a socket or
  // asks to have one watched; a paused transfer's connection, which no one watches meanwhile,
  // stays its own. A connection that carries no running transfer is idle in libcurl's pool.
  void carry(CURL* easy, curl_socket_t socket);
  // The transfer leaves its connection (it ends, or opens another): the socket it leaves idle,
  // or CURL_SOCKET_BAD when another transfer took that connection meanwhile or it was closed.
  curl_socket_t leave_connection(Running& running);

  // Connection slots: `held_` of the cap's, for `open_` connections and the running transfers.
  [[nodiscard]] bool slot_for_one_more();
  void settle_slots();
  void shed(curl_socket_t socket);
  [[nodiscard]] bool shed_an_idle_connection();
  void on_granted();
  void on_asked_for_slot();

  // Memory: a body that would grow while the budget is over pauses; the queue waits.
  [[nodiscard]] bool may_grow(CURL* easy, PausedBodies::Id id, std::size_t held);
  void resume(PausedBodies::Id id);
  void hold_queue_for_memory(Clock::time_point now);
  // The budget has room again: the queue's clocks run on, whether or not the wake-up that says
  // so has come yet.
  void lift_memory_hold(Clock::time_point now);
  void on_memory_free();

  void arm_deadlines();
  void on_deadlines(std::uint64_t generation);

  // Reset by shut_down(): a strand or timer must not outlive its context's services.
  std::optional<Strand> strand_;
  std::optional<asio::steady_timer> timer_;
  std::optional<asio::steady_timer> deadline_timer_;
  std::shared_ptr<SharedCaches> caches_;  // outlives multi_ and every easy handle
  std::shared_ptr<ConnectionCap> cap_;
  std::shared_ptr<PausedBodies> paused_;
  std::shared_ptr<SocketWatches> sockets_;
  std::unique_ptr<CURLM, MultiDeleter> multi_;
  std::unordered_map<CURL*, Running> running_;  // those libcurl holds
  std::multimap<Clock::time_point, CURL*> dues_;
  Limits limits_;
  std::deque<Queued> queue_;

  ConnectionCap::Member member_ = 0;
  std::size_t held_ = 0;  // slots of the cap this engine holds
  std::size_t open_ = 0;  // connections it has open, those shut down for the cap not counted
  std::size_t owed_ = 0;  // slots the cap asked back
  bool waiting_for_slot_ = false;
  std::unordered_set<curl_socket_t> shed_;  // shut down for the cap, not yet closed by libcurl
  std::unordered_map<curl_socket_t, CURL*> carriers_;  // own connections carrying a transfer

  bool held_for_memory_ = false;  // the queue waits for the budget; its clocks are stopped
  bool memory_wait_armed_ = false;

  // The wake-up libcurl asked for, and the one wait armed for it: a wait that fires early or is
  // no longer wanted re-arms or does nothing, instead of being cancelled on every change.
  std::optional<Clock::time_point> due_;
  bool timer_armed_ = false;
  bool wake_posted_ = false;
  std::uint64_t timer_generation_ = 0;
  // The same for the earliest deadline.
  std::optional<Clock::time_point> deadline_armed_;
  std::uint64_t deadline_generation_ = 0;
  bool closed_ = false;

  std::mutex mutex_;
  bool context_gone_ = false;  // guarded by mutex_: nothing is posted once it is set
};

}  // namespace plv::http::detail
