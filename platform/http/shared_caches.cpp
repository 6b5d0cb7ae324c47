#include "platform/http/shared_caches.h"

#include <cstddef>

namespace plv::http::detail {

std::shared_ptr<SharedCaches> SharedCaches::make() {
  std::shared_ptr<SharedCaches> caches(new SharedCaches());
  caches->share_ = curl_share_init();
  if (!caches->share_) return nullptr;
  CURLSH* share = caches->share_;
  bool ok = curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &SharedCaches::lock) == CURLSHE_OK;
  ok = ok && curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &SharedCaches::unlock) == CURLSHE_OK;
  ok = ok && curl_share_setopt(share, CURLSHOPT_USERDATA, caches.get()) == CURLSHE_OK;
  ok = ok && curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK;
  ok = ok && curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK;
  if (!ok) return nullptr;
  return caches;
}

SharedCaches::~SharedCaches() {
  if (share_) curl_share_cleanup(share_);
}

void SharedCaches::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
  static_cast<SharedCaches*>(self)->mutexes_[static_cast<std::size_t>(data)].lock();
}

void SharedCaches::unlock(CURL*, curl_lock_data data, void* self) {
  static_cast<SharedCaches*>(self)->mutexes_[static_cast<std::size_t>(data)].unlock();
}

}  // namespace plv::http::detail
