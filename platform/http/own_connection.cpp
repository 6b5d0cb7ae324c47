/*
 * Sets fresh-connect and forbid-reuse on an easy handle and returns true only if libcurl accepts
 * both options.
 */
#include "platform/http/own_connection.h"

namespace plv::http::detail {

bool use_own_connection(CURL* easy) {
  return curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L) == CURLE_OK;
}

}  // namespace plv::http::detail
