#include "platform/http/engine.h"

#include <utility>

namespace plv::http::detail {
namespace {

// An upper bound on one sleep; libcurl's own timers and curl_multi_wakeup end it sooner.
constexpr int POLL_LIMIT_MS = 1000;
// Idle connections kept for reuse. libcurl's default follows the number of transfers running at
// the moment one ends, which closes most of a burst's connections as the burst winds down.
constexpr long IDLE_CONNECTIONS = 32;

}  // namespace

std::expected<std::unique_ptr<Engine>, std::string> Engine::start() {
  CURLM* multi = curl_multi_init();
  if (!multi) return std::unexpected(std::string("curl_multi_init failed"));
  curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, IDLE_CONNECTIONS);
  std::unique_ptr<Engine> engine(new Engine(multi));
  engine->thread_ = std::thread([raw = engine.get()] { raw->run(); });
  return engine;
}

Engine::Engine(CURLM* multi) : multi_(multi) {}

Engine::~Engine() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  curl_multi_wakeup(multi_.get());
  if (thread_.joinable()) thread_.join();
}

void Engine::submit(std::unique_ptr<Transfer> transfer) {
  {
    const std::lock_guard lock(mutex_);
    if (!stopping_) {
      submitted_.push_back(std::move(transfer));
      transfer = nullptr;
    }
  }
  if (transfer) {
    transfer->abandon();
    return;
  }
  curl_multi_wakeup(multi_.get());
}

bool Engine::adopt_submitted() {
  std::vector<std::unique_ptr<Transfer>> adopted;
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) return false;
    adopted.swap(submitted_);
  }
  for (auto& transfer : adopted) {
    if (curl_multi_add_handle(multi_.get(), transfer->easy()) != CURLM_OK) {
      transfer->abandon();
      continue;
    }
    CURL* easy = transfer->easy();
    running_.emplace(easy, std::move(transfer));
  }
  return true;
}

void Engine::collect_finished() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    const CURLcode result = message->data.result;
    curl_multi_remove_handle(multi_.get(), easy);
    const auto found = running_.find(easy);
    if (found == running_.end()) continue;
    std::unique_ptr<Transfer> transfer = std::move(found->second);
    running_.erase(found);
    transfer->complete(result);
  }
}

void Engine::run() {
  while (adopt_submitted()) {
    int active = 0;
    curl_multi_perform(multi_.get(), &active);
    collect_finished();
    curl_multi_poll(multi_.get(), nullptr, 0, POLL_LIMIT_MS, nullptr);
  }
  abandon_all();
}

void Engine::abandon_all() {
  for (auto& [easy, transfer] : running_) {
    curl_multi_remove_handle(multi_.get(), easy);
    transfer->abandon();
  }
  running_.clear();
  std::vector<std::unique_ptr<Transfer>> left;
  {
    const std::lock_guard lock(mutex_);
    left.swap(submitted_);
  }
  for (auto& transfer : left) transfer->abandon();
}

}  // namespace plv::http::detail
