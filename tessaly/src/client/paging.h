#pragma once

// Whole lists from the tracker. Asked without $top, the tracker answers a collection with only
// its first few dozen entries, so every list that must be whole is read here, page by page.

#include <asio/awaitable.hpp>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaly/src/client/request_error.h"
#include "tessaly/src/client/requests.h"
#include "tessaly/src/client/tracker_client.h"

namespace tessaly::client {

// Entries asked for per page; a page with fewer is the last one.
inline constexpr std::size_t PAGE_SIZE = 100;
// A million entries: more than any real tracker keeps in one list. Past it the tracker (or a
// proxy in front of it) is taken to be inventing pages, and the read stops instead of growing.
inline constexpr std::size_t MAX_PAGES = 10'000;

struct PagedRead {
  // Reading ends once this many entries are in hand (the caller cuts any surplus); at least one
  // page is always read, also for 0.
  std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
  // Reading fails when this many pages were read and the last one was still full.
  std::size_t max_pages = MAX_PAGES;
};

// `path` followed by "&$top=100&$skip={skip}": the paging parameters come after everything the
// path already asks.
[[nodiscard]] std::string page_path(std::string_view path, std::uint64_t skip);

namespace detail {

// The stop rule of every paged read: a page that repeats the bytes of the page before it, or a
// full page that is the last one allowed, ends the read with EndlessPaging naming that page.
class PageGuard {
 public:
  explicit PageGuard(std::size_t max_pages) : max_pages_(max_pages) {}

  // Before a page is read as records.
  [[nodiscard]] std::optional<RequestError> check_page(std::string_view url,
                                                       std::string_view body) const;
  // After a full page that is not the last wanted: remembers it, or refuses another page.
  [[nodiscard]] std::optional<RequestError> before_next_page(std::string_view url,
                                                             std::string body);

 private:
  std::size_t max_pages_;
  std::size_t pages_read_ = 0;
  std::optional<std::string> previous_;
};

}  // namespace detail

// All entries of the list at base_url + path, read as Entry in pages of PAGE_SIZE until a page
// holds fewer or `read.limit` entries are in hand. A failed page fails the whole read with that
// page's error (after its GET retries); nothing gathered before it is returned.
template <class Entry>
asio::awaitable<Expected<std::vector<Entry>>> get_all_pages(const TrackerClient& client,
                                                            std::string_view path,
                                                            PagedRead read = {}) {
  std::vector<Entry> entries;
  detail::PageGuard guard(read.max_pages);
  for (std::uint64_t skip = 0;; skip += PAGE_SIZE) {
    std::string url = client.url_for(page_path(path, skip));
    auto body = co_await get_with_retry(client, url);
    if (!body) co_return std::unexpected(std::move(body).error());
    if (auto stop = guard.check_page(url, *body)) co_return std::unexpected(std::move(*stop));
    auto page = read_body<std::vector<Entry>>(url, *body);
    if (!page) co_return std::unexpected(std::move(page).error());
    const std::size_t count = page->size();
    entries.insert(entries.end(), std::make_move_iterator(page->begin()),
                   std::make_move_iterator(page->end()));
    if (count < PAGE_SIZE || entries.size() >= read.limit) break;
    if (auto stop = guard.before_next_page(url, std::move(*body))) {
      co_return std::unexpected(std::move(*stop));
    }
  }
  co_return entries;
}

}  // namespace tessaly::client
