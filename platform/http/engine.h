#pragma once

#include <curl/curl.h>

#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/http/transfer.h"

namespace plv::http::detail {

// The process's one libcurl multi handle (one connection pool) and the thread that drives it.
// Submitting is thread-safe; everything libcurl does, callbacks included, happens on that thread,
// which sleeps in curl_multi_poll until a socket, a libcurl timer or a new submission wakes it.
class Engine {
 public:
  [[nodiscard]] static std::expected<std::unique_ptr<Engine>, std::string> start();
  // Stops the thread; exchanges still running are abandoned (their completions get a failure).
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  void submit(std::unique_ptr<Transfer> transfer);

 private:
  struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
  };

  explicit Engine(CURLM* multi);
  void run();
  // Moves submitted transfers into the multi handle; false once the engine is stopping.
  [[nodiscard]] bool adopt_submitted();
  void collect_finished();
  void abandon_all();

  std::unique_ptr<CURLM, MultiDeleter> multi_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Transfer>> submitted_;              // guarded by mutex_
  bool stopping_ = false;                                         // guarded by mutex_
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> running_;  // the engine thread's own
  std::thread thread_;
};

}  // namespace plv::http::detail
