#pragma once

#include <curl/curl.h>

#include <array>
#include <memory>
#include <mutex>

namespace plv::http::detail {

// The caches that every event loop of one client shares: resolved names and TLS sessions, so
// that a second loop neither resolves the tracker's name again nor repeats a full handshake.
// Connections are not shared: libcurl does not support one connection cache used by transfers
// running on several threads at once, so each loop keeps its own.
class SharedCaches {
 public:
  // Null when libcurl cannot give a share handle.
  [[nodiscard]] static std::shared_ptr<SharedCaches> make();
  ~SharedCaches();
  SharedCaches(const SharedCaches&) = delete;
  SharedCaches& operator=(const SharedCaches&) = delete;

  [[nodiscard]] CURLSH* handle() const { return share_; }

 private:
  SharedCaches() = default;
  static void lock(CURL* easy, curl_lock_data data, curl_lock_access access, void* self);
  static void unlock(CURL* easy, curl_lock_data data, void* self);

  CURLSH* share_ = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> mutexes_;
};

}  // namespace plv::http::detail
