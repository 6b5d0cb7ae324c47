#include "platform/http/engine.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <asio/dispatch.hpp>
#include <asio/post.hpp>
#include <utility>
#include <vector>

#include "platform/http/failures.h"

namespace plv::http::detail {

std::shared_ptr<Engine> Engine::make(const asio::any_io_executor& executor,
                                     std::shared_ptr<SharedCaches> caches,
                                     std::shared_ptr<ConnectionCap> cap,
                                     std::shared_ptr<PausedBodies> paused, Limits limits) {
  std::shared_ptr<Engine> engine(
      new Engine(executor, std::move(caches), std::move(cap), std::move(paused), limits));
  if (!engine->multi_) return nullptr;
  CURLM* multi = engine->multi_.get();
  const auto limit = static_cast<long>(limits.max_connections);
  bool ok = curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Engine::on_socket) == CURLM_OK;
  ok = ok && curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, engine.get()) == CURLM_OK;
  ok = ok && curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Engine::on_timer) == CURLM_OK;
  ok = ok && curl_multi_setopt(multi, CURLMOPT_TIMERDATA, engine.get()) == CURLM_OK;
  // libcurl is never given more transfers than the engine holds slots for (see start_queued),
  // so its own cap only backs that up. libcurl's default for idle connections follows the
  // number of transfers running when one ends, which closes most of a burst's connections as it
  // winds down: keep every one the cap allows, so that the next burst reuses them.
  ok = ok && curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, limit) == CURLM_OK;
  ok = ok && curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, limit) == CURLM_OK;
  if (!ok) return nullptr;
  const std::weak_ptr<Engine> weak = engine;
  engine->sockets_ =
      SocketWatches::make(*engine->strand_, [weak](curl_socket_t socket, int events) {
        if (const auto self = weak.lock()) self->act(socket, events);
      });
  engine->member_ = engine->cap_->join(
      [weak] {
        if (const auto self = weak.lock()) self->post_unless_gone([self] { self->on_granted(); });
      },
      [weak] {
        if (const auto self = weak.lock()) {
          self->post_unless_gone([self] { self->on_asked_for_slot(); });
        }
      });
  return engine;
}

Engine::Engine(const asio::any_io_executor& executor, std::shared_ptr<SharedCaches> caches,
               std::shared_ptr<ConnectionCap> cap, std::shared_ptr<PausedBodies> paused,
               Limits limits)
    : strand_(asio::make_strand(executor)),
      timer_(std::in_place, *strand_),
      deadline_timer_(std::in_place, *strand_),
      caches_(std::move(caches)),
      cap_(std::move(cap)),
      paused_(std::move(paused)),
      multi_(curl_multi_init()),
      limits_(limits) {}

Engine::~Engine() {
  // Normally close() or shut_down() has ended everything; this only keeps libcurl's order (easy
  // handles leave the multi handle before either is cleaned up).
  for (auto& [easy, running] : running_) {
    curl_multi_remove_handle(multi_.get(), easy);
    paused_->ended(running.id);
    running.transfer->abandon();
  }
  running_.clear();
  for (auto& queued : queue_) queued.transfer->abandon();
  queue_.clear();
  if (sockets_) sockets_->clear();
  multi_.reset();
  if (member_ != 0) cap_->leave(member_);
}

template <class Work>
void Engine::post_unless_gone(Work work) {
  const std::lock_guard lock(mutex_);
  if (context_gone_) return;
  asio::post(*strand_, std::move(work));
}

void Engine::start(std::unique_ptr<Transfer> transfer) {
  if (strand_->running_in_this_thread()) {
    adopt(std::move(transfer));
    return;
  }
  asio::dispatch(*strand_, [self = shared_from_this(), transfer = std::move(transfer)]() mutable {
    self->adopt(std::move(transfer));
  });
}

void Engine::adopt(std::unique_ptr<Transfer> transfer) {
  if (closed_) {
    abandon_later(std::move(transfer));
    return;
  }
  const auto now = Clock::now();
  Deadline clock(limits_.deadline, now);
  if (held_for_memory_) clock.stop(now);
  const bool change = transfer->is_change();
  queue_.push_back(Queued{.transfer = std::move(transfer), .clock = clock, .change = change});
  Finished overdue;
  start_queued(overdue);
  settle_slots();
  arm_deadlines();
  // Never completes inside start(): the awaiting coroutine is still being suspended there.
  if (!overdue.empty()) complete_later(std::move(overdue));
}

void Engine::launch(std::unique_ptr<Transfer> transfer, Deadline deadline) {
  CURL* easy = transfer->easy();
  const PausedBodies::Id id = paused_->next_id();
  // A clock stopped for memory runs on from here: the transfer may run now, whichever wake-up
  // let it.
  deadline.restart(Clock::now());
  const bool was_idle = running_.empty();
  const auto due = dues_.emplace(deadline.due(), easy);
  Running& running = running_
                         .emplace(easy, Running{.transfer = std::move(transfer),
                                                .deadline = deadline,
                                                .due = due,
                                                .id = id,
                                                .paused = false,
                                                .opener = {.engine = this, .easy = easy}})
                         .first->second;
  bool ok = curl_easy_setopt(easy, CURLOPT_SHARE, caches_->handle()) == CURLE_OK;
  ok =
      ok && curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Engine::on_open_socket) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, static_cast<void*>(&running.opener)) ==
                 CURLE_OK;
  ok = ok &&
       curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &Engine::on_close_socket) == CURLE_OK;
  // A connection outlives the transfer that opened it: its closing is the engine's.
  ok = ok && curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, static_cast<void*>(this)) == CURLE_OK;
  running.transfer->govern(paused_->budget(),
                           [this, easy, id](std::size_t held) { return may_grow(easy, id, held); });
  if (!ok || curl_multi_add_handle(multi_.get(), easy) != CURLM_OK) {
    std::unique_ptr<Transfer> refused = take_out(easy);
    // It may be cleaned up after the caches are gone.
    curl_easy_setopt(easy, CURLOPT_SHARE, nullptr);
    abandon_later(std::move(refused));
    return;
  }
  if (was_idle) set_active(true);
}

std::unique_ptr<Transfer> Engine::take_out(CURL* easy) {
  const auto found = running_.find(easy);
  if (found == running_.end()) return nullptr;
  Running& running = found->second;
  if (!running.paused) dues_.erase(running.due);
  paused_->ended(running.id);
  (void)leave_connection(running);
  std::unique_ptr<Transfer> transfer = std::move(running.transfer);
  running_.erase(found);
  return transfer;
}

void Engine::start_queued(Finished& overdue) {
  if (closed_) return;
  const auto now = Clock::now();
  while (!queue_.empty()) {
    if (paused_->budget().over()) {
      hold_queue_for_memory(now);
      break;
    }
    lift_memory_hold(now);
    Queued& next = queue_.front();
    if (next.clock.left(now) < START_MARGIN) {
      end_queued(next, overdue);
      queue_.pop_front();
      continue;
    }
    if (!slot_for_one_more()) break;
    Queued taken = std::move(queue_.front());
    queue_.pop_front();
    launch(std::move(taken.transfer), taken.change ? Deadline(limits_.deadline, now) : taken.clock);
  }
}

// A GET ends as one whose deadline passed before any response; a change says it was not sent.
void Engine::end_queued(Queued& queued, Finished& overdue) const {
  if (queued.change) {
    overdue.emplace_back(std::move(queued.transfer),
                         failures::no_connection_for_change(limits_.deadline));
  } else {
    overdue.emplace_back(std::move(queued.transfer), CURLE_OPERATION_TIMEDOUT);
  }
}

// Never completes inside start(): the awaiting coroutine is still being suspended there.
void Engine::abandon_later(std::unique_ptr<Transfer> transfer) {
  asio::post(*strand_, [transfer = std::move(transfer)]() mutable { transfer->abandon(); });
}

void Engine::complete_later(Finished finished) {
  asio::post(*strand_, [finished = std::move(finished)]() mutable { complete(finished); });
}

void Engine::close() {
  post_unless_gone([self = shared_from_this()] { self->end_all(); });
}

void Engine::shut_down() {
  {
    const std::lock_guard lock(mutex_);
    context_gone_ = true;
  }
  end_all();
  strand_.reset();
}

void Engine::end_all() {
  if (closed_) return;
  closed_ = true;
  std::vector<std::unique_ptr<Transfer>> left;
  left.reserve(running_.size() + queue_.size());
  for (auto& [easy, running] : running_) {
    curl_multi_remove_handle(multi_.get(), easy);
    paused_->ended(running.id);
    left.push_back(std::move(running.transfer));
  }
  running_.clear();
  dues_.clear();
  for (auto& queued : queue_) left.push_back(std::move(queued.transfer));
  queue_.clear();
  sockets_->clear();
  timer_.reset();
  deadline_timer_.reset();
  // Closes the connections, through on_close_socket.
  multi_.reset();
  cap_->leave(member_);
  member_ = 0;
  held_ = 0;
  for (auto& transfer : left) transfer->abandon();
}

int Engine::on_socket(CURL* easy, curl_socket_t socket, int what, void* self, void*) {
  auto& engine = *static_cast<Engine*>(self);
  if (engine.closed_ && what != CURL_POLL_REMOVE) return 0;
  engine.sockets_->request(socket, what, easy);
  // A removal does not free the connection: a paused transfer's socket is removed too.
  if (what != CURL_POLL_REMOVE) engine.carry(easy, socket);
  return 0;
}

int Engine::on_timer(CURLM*, long timeout_ms, void* self) {
  static_cast<Engine*>(self)->wake_after(timeout_ms);
  return 0;
}

curl_socket_t Engine::on_open_socket(void* opener, curlsocktype, curl_sockaddr* address) {
  auto& [engine_pointer, easy] = *static_cast<SocketOpener*>(opener);
  auto& engine = *engine_pointer;
  if (engine.closed_) return CURL_SOCKET_BAD;
  // A transfer that opens a connection leaves the one it had (a redirect to another origin), so
  // that connection is idle and may be shed below.
  if (const auto found = engine.running_.find(easy); found != engine.running_.end()) {
    (void)engine.leave_connection(found->second);
  }
  // Every connection holds a slot of the cap; a running transfer has one for its connection.
  // One that must open a connection of its own while every slot is used by a connection (idle
  // ones kept for reuse) takes the slot of an idle one.
  if (engine.open_ >= engine.held_) {
    if (engine.cap_->try_take(engine.member_)) {
      ++engine.held_;
    } else if (!engine.shed_an_idle_connection()) {
      return CURL_SOCKET_BAD;
    }
  }
  const curl_socket_t socket =
      ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (socket == CURL_SOCKET_BAD) return CURL_SOCKET_BAD;
  if (!engine.sockets_->opened(socket)) {
    ::close(socket);
    return CURL_SOCKET_BAD;
  }
  ++engine.open_;
  engine.carry(easy, socket);
  return socket;
}

// The watch ends first, while the descriptor is still this socket's: once closed, its number may
// go to a new socket at once, on this loop or another.
int Engine::on_close_socket(void* self, curl_socket_t socket) {
  auto& engine = *static_cast<Engine*>(self);
  engine.sockets_->closing(socket);
  if (!engine.closed_) {
    if (engine.shed_.erase(socket) == 0 && engine.open_ > 0) --engine.open_;
    engine.carriers_.erase(socket);
  }
  return ::close(socket);
}

void Engine::wake_after(long timeout_ms) {
  if (timeout_ms < 0) {
    due_.reset();
    return;
  }
  due_ = Clock::now() + std::chrono::milliseconds(timeout_ms);
  schedule_wake();
}

// libcurl most often asks to be woken at once. That needs no timer, whose arming is a system
// call: a handler posted to the strand runs on the loop's next turn.
void Engine::schedule_wake() {
  if (!due_ || running_.empty()) return;
  if (*due_ > Clock::now()) {
    arm_timer();
    return;
  }
  if (wake_posted_) return;
  wake_posted_ = true;
  asio::post(*strand_, [self = shared_from_this()] {
    self->wake_posted_ = false;
    self->on_due();
  });
}

void Engine::arm_timer() {
  if (!due_ || running_.empty() || !timer_) return;
  if (timer_armed_ && timer_->expiry() <= *due_) return;
  timer_->expires_at(*due_);  // an earlier wait ends aborted and finds a newer generation
  timer_armed_ = true;
  const std::uint64_t generation = ++timer_generation_;
  timer_->async_wait([self = shared_from_this(), generation](const asio::error_code&) {
    self->on_timer_fired(generation);
  });
}

// With nothing in flight no wait stays pending: a wait is outstanding work of the context.
void Engine::set_active(bool active) {
  sockets_->set_active(active);
  if (active) {
    schedule_wake();
    return;
  }
  if (timer_armed_) {
    timer_->cancel();
    timer_armed_ = false;
    ++timer_generation_;
  }
}

void Engine::on_timer_fired(std::uint64_t generation) {
  if (closed_ || generation != timer_generation_) return;
  timer_armed_ = false;
  on_due();
}

void Engine::on_due() {
  if (closed_ || !due_) return;
  if (Clock::now() < *due_) {
    arm_timer();
    return;
  }
  due_.reset();
  act(CURL_SOCKET_TIMEOUT, 0);
  if (closed_) return;
  // libcurl calls back only when its next deadline changes, and its deadline may lie a fraction
  // of a millisecond past the one it gave: ask, so that no wake-up is lost.
  long next = -1;
  if (curl_multi_timeout(multi_.get(), &next) == CURLM_OK) wake_after(next);
}

void Engine::act(curl_socket_t socket, int events) {
  if (closed_) return;
  int running = 0;
  curl_multi_socket_action(multi_.get(), socket, events, &running);
  complete_finished();
}

void Engine::complete_finished() {
  Finished finished;
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    const CURLcode result = message->data.result;
    // A slot asked back is paid with this connection, now idle, rather than with the next one
    // to fall idle; unless another transfer has taken it up already.
    if (owed_ > 0) {
      if (const auto found = running_.find(easy); found != running_.end()) {
        const curl_socket_t socket = leave_connection(found->second);
        if (socket != CURL_SOCKET_BAD) shed(socket);
      }
    }
    curl_multi_remove_handle(multi_.get(), easy);
    auto transfer = take_out(easy);
    if (transfer) finished.emplace_back(std::move(transfer), result);
  }
  after_changes(finished);
}

void Engine::after_changes(Finished& finished) {
  if (closed_) {
    complete(finished);
    return;
  }
  settle_slots();
  start_queued(finished);
  settle_slots();
  arm_deadlines();
  if (running_.empty()) set_active(false);
  complete(finished);
}

// Completions resume their coroutines here, which may start exchanges on this engine.
void Engine::complete(Finished& finished) {
  for (auto& [transfer, ending] : finished) {
    if (auto* result = std::get_if<CURLcode>(&ending)) {
      transfer->complete(*result);
    } else {
      transfer->fail_unsent(std::move(std::get<Failure>(ending)));
    }
  }
}

bool Engine::slot_for_one_more() {
  if (held_ >= std::max(open_, running_.size() + 1)) return true;
  if (cap_->try_take(member_)) {
    ++held_;
    return true;
  }
  if (!waiting_for_slot_) {
    waiting_for_slot_ = true;
    cap_->wait(member_);
  }
  return false;
}

// Slots beyond the connections and transfers go back, those asked for first; while no transfer
// runs, every connection is idle and one is shut down for each slot asked back.
void Engine::settle_slots() {
  if (closed_) return;
  const bool queue_may_use = !queue_.empty() && !held_for_memory_;
  while (held_ > std::max(open_, running_.size()) && (owed_ > 0 || !queue_may_use)) {
    --held_;
    if (owed_ > 0) --owed_;
    cap_->give_back(member_);
  }
  if (owed_ == 0 || !running_.empty()) return;
  for (const curl_socket_t socket : sockets_->unwatched_own()) {
    if (owed_ == 0) break;
    if (shed_.contains(socket)) continue;
    shed(socket);
    if (held_ > std::max(open_, running_.size())) {
      --held_;
      --owed_;
      cap_->give_back(member_);
    }
  }
}

// The connection ends now; libcurl finds it dead when it next looks and closes the descriptor
// then. The descriptor stays this engine's until that close, so its number cannot go elsewhere.
void Engine::shed(curl_socket_t socket) {
  if (!sockets_->is_own(socket) || shed_.contains(socket)) return;
  ::shutdown(socket, SHUT_RDWR);
  shed_.insert(socket);
  if (open_ > 0) --open_;
}

// A paused transfer's connection is watched for nothing while it waits, yet is not idle: only a
// connection that carries no running transfer is. One no longer watched is surely idle; one still
// watched may be the connection a transfer left just now to follow a redirect elsewhere (libcurl
// drops its watch only after opening the new one), or a connection attempt the opening transfer
// makes beside this one.
bool Engine::shed_an_idle_connection() {
  for (const auto& sockets : {sockets_->unwatched_own(), sockets_->own()}) {
    for (const curl_socket_t socket : sockets) {
      if (shed_.contains(socket) || carriers_.contains(socket)) continue;
      shed(socket);
      return true;
    }
  }
  return false;
}

void Engine::carry(CURL* easy, curl_socket_t socket) {
  if (!sockets_->is_own(socket)) return;  // a resolver's socket
  const auto found = running_.find(easy);
  if (found == running_.end()) return;
  Running& running = found->second;
  if (running.socket != socket) (void)leave_connection(running);
  running.socket = socket;
  carriers_[socket] = easy;
}

curl_socket_t Engine::leave_connection(Running& running) {
  const curl_socket_t socket = std::exchange(running.socket, CURL_SOCKET_BAD);
  if (socket == CURL_SOCKET_BAD) return CURL_SOCKET_BAD;
  const auto found = carriers_.find(socket);
  if (found == carriers_.end() || found->second != running.opener.easy) return CURL_SOCKET_BAD;
  carriers_.erase(found);
  return socket;
}

void Engine::on_granted() {
  waiting_for_slot_ = false;
  if (closed_) return;
  ++held_;
  Finished overdue;
  after_changes(overdue);
}

void Engine::on_asked_for_slot() {
  if (closed_) return;
  ++owed_;
  settle_slots();
}

bool Engine::may_grow(CURL* easy, PausedBodies::Id id, std::size_t held) {
  if (closed_) return true;
  const bool go = paused_->pause_or_pass(id, held, [weak = weak_from_this(), id] {
    if (const auto self = weak.lock()) self->post_unless_gone([self, id] { self->resume(id); });
  });
  if (go) return true;
  const auto now = Clock::now();
  const auto found = running_.find(easy);
  if (found != running_.end() && !found->second.paused) {
    Running& running = found->second;
    running.paused = true;
    dues_.erase(running.due);
    running.deadline.stop(now);
  }
  // The budget is over: nothing queued can start until it has room, so the queue's clocks stop
  // now, not only when the engine next looks at its queue.
  hold_queue_for_memory(now);
  return false;
}

void Engine::resume(PausedBodies::Id id) {
  if (closed_) return;
  const auto found = std::find_if(running_.begin(), running_.end(),
                                  [id](const auto& entry) { return entry.second.id == id; });
  if (found == running_.end() || !found->second.paused) return;
  CURL* easy = found->first;
  Running& running = found->second;
  running.paused = false;
  running.deadline.restart(Clock::now());
  running.due = dues_.emplace(running.deadline.due(), easy);
  arm_deadlines();
  // Bytes libcurl held back are handed over inside this call; a failure there is the end.
  const CURLcode result = curl_easy_pause(easy, CURLPAUSE_CONT);
  if (result != CURLE_OK) {
    curl_multi_remove_handle(multi_.get(), easy);
    Finished finished;
    if (auto transfer = take_out(easy)) finished.emplace_back(std::move(transfer), result);
    after_changes(finished);
    return;
  }
  schedule_wake();
}

void Engine::hold_queue_for_memory(Clock::time_point now) {
  if (!held_for_memory_) {
    held_for_memory_ = true;
    for (auto& queued : queue_) queued.clock.stop(now);
  }
  if (memory_wait_armed_) return;
  memory_wait_armed_ = true;
  paused_->budget().when_free([weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->post_unless_gone([self] { self->on_memory_free(); });
  });
}

void Engine::lift_memory_hold(Clock::time_point now) {
  if (!held_for_memory_) return;
  held_for_memory_ = false;
  for (auto& queued : queue_) queued.clock.restart(now);
}

void Engine::on_memory_free() {
  memory_wait_armed_ = false;
  if (closed_) return;
  // Checked again by start_queued: the budget may be over once more.
  lift_memory_hold(Clock::now());
  Finished overdue;
  after_changes(overdue);
}

void Engine::arm_deadlines() {
  if (!deadline_timer_) return;
  std::optional<Clock::time_point> next;
  if (!dues_.empty()) next = dues_.begin()->first;
  if (!held_for_memory_ && !queue_.empty()) {
    const auto queued = queue_.front().clock.due();
    if (!next || queued < *next) next = queued;
  }
  if (!next) {
    // Nothing left to time: no wait may stay pending.
    if (deadline_armed_) {
      deadline_timer_->cancel();
      deadline_armed_.reset();
      ++deadline_generation_;
    }
    return;
  }
  // A wait armed for a deadline that has since gone fires early and re-arms.
  if (deadline_armed_ && *deadline_armed_ <= *next) return;
  deadline_timer_->expires_at(*next);
  deadline_armed_ = *next;
  const std::uint64_t generation = ++deadline_generation_;
  deadline_timer_->async_wait([self = shared_from_this(), generation](const asio::error_code&) {
    self->on_deadlines(generation);
  });
}

// An exchange whose time ran out ends as libcurl's own timeout would end it: before its response
// head, it got no response; after it, its body did not come whole.
void Engine::on_deadlines(std::uint64_t generation) {
  if (closed_ || generation != deadline_generation_) return;
  deadline_armed_.reset();
  const auto now = Clock::now();
  Finished finished;
  while (!dues_.empty() && dues_.begin()->first <= now) {
    CURL* easy = dues_.begin()->second;
    curl_multi_remove_handle(multi_.get(), easy);
    auto transfer = take_out(easy);
    if (!transfer) {
      dues_.erase(dues_.begin());
      continue;
    }
    finished.emplace_back(std::move(transfer), CURLE_OPERATION_TIMEDOUT);
  }
  while (!held_for_memory_ && !queue_.empty() && queue_.front().clock.due() <= now) {
    end_queued(queue_.front(), finished);
    queue_.pop_front();
  }
  after_changes(finished);
}

}  // namespace plv::http::detail
