#include "platform/http/engine.h"

#include <asio/dispatch.hpp>
#include <asio/error.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/post.hpp>
#include <utility>
#include <vector>

namespace plv::http::detail {

// A socket libcurl asked to have watched. The descriptor only watches: libcurl owns and closes
// the socket, so the descriptor lets go of it (release) instead of closing it.
struct Engine::Watch {
  Watch(const Strand& strand, curl_socket_t socket) : descriptor(strand), socket(socket) {}
  ~Watch() { let_go(); }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  // Aborts the waits still pending; their handlers see `removed`.
  void let_go() {
    removed = true;
    if (descriptor.is_open()) (void)descriptor.release();
  }

  asio::posix::stream_descriptor descriptor;
  curl_socket_t socket;
  int wanted = 0;  // CURL_POLL_IN, CURL_POLL_OUT or both
  bool reading = false;
  bool writing = false;
  bool removed = false;
};

std::shared_ptr<Engine> Engine::make(const asio::any_io_executor& executor,
                                     std::shared_ptr<SharedCaches> caches, Limits limits) {
  std::shared_ptr<Engine> engine(new Engine(executor, std::move(caches), limits));
  if (!engine->multi_) return nullptr;
  CURLM* multi = engine->multi_.get();
  const auto limit = static_cast<long>(limits.max_connections);
  bool ok = curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Engine::on_socket) == CURLM_OK;
  ok = ok && curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, engine.get()) == CURLM_OK;
  ok = ok && curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Engine::on_timer) == CURLM_OK;
  ok = ok && curl_multi_setopt(multi, CURLMOPT_TIMERDATA, engine.get()) == CURLM_OK;
  // libcurl is never given more transfers than the cap (see start_queued), so the cap on one
  // host's connections only backs that up. libcurl's default for idle connections follows the
  // number of transfers running when one ends, which closes most of a burst's connections as it
  // winds down: keep every one the cap allows, so that the next burst reuses them.
  ok = ok && curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, limit) == CURLM_OK;
  ok = ok && curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, limit) == CURLM_OK;
  if (!ok) return nullptr;
  return engine;
}

Engine::Engine(const asio::any_io_executor& executor, std::shared_ptr<SharedCaches> caches,
               Limits limits)
    : strand_(asio::make_strand(executor)),
      timer_(std::in_place, *strand_),
      caches_(std::move(caches)),
      multi_(curl_multi_init()),
      limits_(limits),
      sweep_(std::in_place, *strand_) {}

Engine::~Engine() {
  // Normally close() or shut_down() has ended everything; this only keeps libcurl's order (easy
  // handles leave the multi handle before either is cleaned up).
  for (auto& [easy, transfer] : running_) {
    curl_multi_remove_handle(multi_.get(), easy);
    transfer->abandon();
  }
  running_.clear();
  for (auto& queued : queue_) queued.transfer->abandon();
  queue_.clear();
  watches_.clear();
  multi_.reset();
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
  if (running_.size() >= limits_.max_connections) {
    queue_.push_back(
        Queued{std::move(transfer), std::chrono::steady_clock::now() + limits_.deadline});
    arm_sweep();
    return;
  }
  launch(std::move(transfer));
}

void Engine::launch(std::unique_ptr<Transfer> transfer) {
  CURL* easy = transfer->easy();
  if (curl_easy_setopt(easy, CURLOPT_SHARE, caches_->handle()) != CURLE_OK) {
    abandon_later(std::move(transfer));
    return;
  }
  const bool was_idle = running_.empty();
  const auto placed = running_.emplace(easy, std::move(transfer)).first;
  if (curl_multi_add_handle(multi_.get(), easy) != CURLM_OK) {
    std::unique_ptr<Transfer> refused = std::move(placed->second);
    running_.erase(placed);
    // It may be cleaned up after the caches are gone.
    curl_easy_setopt(easy, CURLOPT_SHARE, nullptr);
    abandon_later(std::move(refused));
    return;
  }
  if (was_idle) arm_all();
}

void Engine::start_queued(Finished& overdue) {
  const auto now = std::chrono::steady_clock::now();
  while (!queue_.empty() && running_.size() < limits_.max_connections) {
    Queued next = std::move(queue_.front());
    queue_.pop_front();
    if (next.deadline <= now) {
      overdue.emplace_back(std::move(next.transfer), CURLE_OPERATION_TIMEDOUT);
      continue;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next.deadline - now);
    curl_easy_setopt(next.transfer->easy(), CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    launch(std::move(next.transfer));
  }
}

void Engine::arm_sweep() {
  if (sweep_armed_ || !sweep_ || queue_.empty()) return;
  sweep_->expires_at(queue_.front().deadline);
  sweep_armed_ = true;
  sweep_->async_wait([self = shared_from_this()](const asio::error_code&) { self->on_sweep(); });
}

void Engine::on_sweep() {
  sweep_armed_ = false;
  if (closed_) return;
  const auto now = std::chrono::steady_clock::now();
  Finished overdue;
  while (!queue_.empty() && queue_.front().deadline <= now) {
    overdue.emplace_back(std::move(queue_.front().transfer), CURLE_OPERATION_TIMEDOUT);
    queue_.pop_front();
  }
  arm_sweep();
  complete(overdue);
}

// Never completes inside start(): the awaiting coroutine is still being suspended there.
void Engine::abandon_later(std::unique_ptr<Transfer> transfer) {
  asio::post(*strand_, [transfer = std::move(transfer)]() mutable { transfer->abandon(); });
}

void Engine::close() {
  const std::lock_guard lock(mutex_);
  if (context_gone_) return;
  asio::post(*strand_, [self = shared_from_this()] { self->end_all(); });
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
  left.reserve(running_.size());
  for (auto& [easy, transfer] : running_) {
    curl_multi_remove_handle(multi_.get(), easy);
    left.push_back(std::move(transfer));
  }
  running_.clear();
  for (auto& queued : queue_) left.push_back(std::move(queued.transfer));
  queue_.clear();
  for (auto& [socket, watch] : watches_) watch->let_go();
  watches_.clear();
  timer_.reset();
  sweep_.reset();
  multi_.reset();
  for (auto& transfer : left) transfer->abandon();
}

int Engine::on_socket(CURL*, curl_socket_t socket, int what, void* self, void*) {
  static_cast<Engine*>(self)->watch(socket, what);
  return 0;
}

int Engine::on_timer(CURLM*, long timeout_ms, void* self) {
  static_cast<Engine*>(self)->wake_after(timeout_ms);
  return 0;
}

void Engine::watch(curl_socket_t socket, int what) {
  auto found = watches_.find(socket);
  if (what == CURL_POLL_REMOVE) {
    if (found == watches_.end()) return;
    found->second->let_go();
    watches_.erase(found);
    return;
  }
  if (closed_) return;
  if (found == watches_.end()) {
    auto made = std::make_shared<Watch>(*strand_, socket);
    asio::error_code error;
    made->descriptor.assign(socket, error);
    // An unwatched socket leaves its transfer to end by its deadline.
    if (error) return;
    found = watches_.emplace(socket, std::move(made)).first;
  }
  found->second->wanted = what;
  arm(found->second);
}

void Engine::wake_after(long timeout_ms) {
  if (timeout_ms < 0) {
    due_.reset();
    return;
  }
  due_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  schedule_wake();
}

// libcurl most often asks to be woken at once. That needs no timer, whose arming is a system
// call: a handler posted to the strand runs on the loop's next turn.
void Engine::schedule_wake() {
  if (!due_ || running_.empty()) return;
  if (*due_ > std::chrono::steady_clock::now()) {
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

void Engine::arm(const std::shared_ptr<Watch>& watch) {
  if (running_.empty() || watch->removed) return;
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

void Engine::arm_all() {
  for (auto& [socket, watch] : watches_) arm(watch);
  schedule_wake();
}

// With nothing in flight no wait stays pending: a wait is outstanding work of the context.
void Engine::disarm_all() {
  for (auto& [socket, watch] : watches_) {
    asio::error_code ignored;
    watch->descriptor.cancel(ignored);
  }
  if (timer_armed_) {
    timer_->cancel();
    timer_armed_ = false;
    ++timer_generation_;
  }
  if (sweep_armed_) sweep_->cancel();
}

void Engine::on_ready(const std::shared_ptr<Watch>& watch, int direction,
                      const asio::error_code& error) {
  (direction == CURL_CSELECT_IN ? watch->reading : watch->writing) = false;
  if (closed_ || watch->removed) return;
  if (error == asio::error::operation_aborted) {
    // Cancelled while idle; a transfer may have started since.
    arm(watch);
    return;
  }
  const int wanted = direction == CURL_CSELECT_IN ? CURL_POLL_IN : CURL_POLL_OUT;
  if ((watch->wanted & wanted) == 0) return;
  act(watch->socket, error ? CURL_CSELECT_ERR : direction);
  arm(watch);
}

void Engine::on_timer_fired(std::uint64_t generation) {
  if (closed_ || generation != timer_generation_) return;
  timer_armed_ = false;
  on_due();
}

void Engine::on_due() {
  if (closed_ || !due_) return;
  if (std::chrono::steady_clock::now() < *due_) {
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
    curl_multi_remove_handle(multi_.get(), easy);
    const auto found = running_.find(easy);
    if (found == running_.end()) continue;
    finished.emplace_back(std::move(found->second), result);
    running_.erase(found);
  }
  if (finished.empty()) return;
  start_queued(finished);
  if (running_.empty()) disarm_all();
  complete(finished);
}

// Completions resume their coroutines here, which may start exchanges on this engine.
void Engine::complete(Finished& finished) {
  for (auto& [transfer, result] : finished) transfer->complete(result);
}

}  // namespace plv::http::detail
