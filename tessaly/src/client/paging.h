#pragma once

// Whole lists from the tracker. Asked without $top, the tracker answers a collection with only
// its first few dozen entries, so every list that must be whole is read here, page by page.
//
// What one list may build is bounded once, for every list (tessaly/src/model/entry_budget.h):
// a read decodes at most model::MAX_LIST_ENTRIES entries, those of nested lists included and
// those of all its pages together, and a list answer that holds more top-level entries than its
// $top asked for fails. Both stop the reader at the first entry past the bound.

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
#include "tessaly/src/model/entry_budget.h"
#include "tessaly/src/model/list_text.h"

namespace tessaly::client {

// Entries asked for per page; a page with fewer is the last one.
inline constexpr std::size_t PAGE_SIZE = 100;

struct PagedRead {
  // Reading ends once this many entries are in hand (the caller cuts any surplus); at least one
  // page is always read, also for 0.
  std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
  // The entries all pages together may decode, nested lists included.
  std::size_t max_entries = model::MAX_LIST_ENTRIES;
};

// `path` followed by "&$top=100&$skip={skip}": the paging parameters come after everything the
// path already asks.
[[nodiscard]] std::string page_path(std::string_view path, std::uint64_t skip);

namespace detail {

// Stops a paged read whose pages would never end: a page that repeats the bytes of the page
// before it (the offset was not applied) ends the read with EndlessPaging naming that page.
class PageGuard {
 public:
  // Before a page is read as records.
  [[nodiscard]] std::optional<RequestError> check_page(std::string_view url,
                                                       std::string_view body) const;
  // After a full page that is not the last wanted.
  void before_next_page(std::string_view body);

 private:
  // The page before is known by its size and hash: keeping its bytes would hold a second page
  // in memory for as long as the read lasts.
  struct Seen {
    std::size_t size = 0;
    std::size_t hash = 0;
  };
  std::size_t pages_read_ = 0;
  std::optional<Seen> previous_;
};

}  // namespace detail

// The bound on a list's top level for a request that sent "$top={top}". A $top of 0 bounds
// nothing: what a tracker answers to it says nothing about whether it pages (only the entry
// ceiling holds then).
[[nodiscard]] constexpr std::size_t asked_with_top(std::uint64_t top) {
  return top == 0 ? model::UNASKED : static_cast<std::size_t>(top);
}

// A 2xx list body read as entries: at most `asked` at its top level (the $top of its request;
// model::UNASKED when none was sent), its entries taken from `budget`. A body that does not
// read, or that passes a bound, is a Decode error whose message says which, with the position
// of the first entry past it.
template <model::ListEntry Entry>
[[nodiscard]] Expected<std::vector<Entry>> read_list_body(std::string_view url,
                                                          std::string_view body,
                                                          model::EntryBudget& budget,
                                                          std::size_t asked = model::UNASKED) {
  auto list = model::read_list_text<Entry>(body, budget, asked);
  if (!list) {
    return std::unexpected(
        RequestError::Decode{.url = std::string(url), .source = std::move(list).error()});
  }
  return std::move(*list);
}

// A list read with one GET of base_url + path (with retry), whose $top, when the path sends
// one, is `asked`.
template <model::ListEntry Entry>
asio::awaitable<Expected<std::vector<Entry>>> get_list(const TrackerClient& client,
                                                       std::string_view path,
                                                       std::size_t asked = model::UNASKED) {
  std::string url = client.url_for(path);
  auto body = co_await get_with_retry(client, url);
  if (!body) co_return std::unexpected(std::move(body).error());
  model::EntryBudget budget;
  co_return read_list_body<Entry>(url, *body, budget, asked);
}

// The answer of one GET of base_url + path (with retry) as a JSON value, under the entry budget
// of one read: an answer the caller reads further itself cannot build more than a list could.
inline asio::awaitable<Expected<plv::json::Value>> get_value(const TrackerClient& client,
                                                             std::string_view path) {
  std::string url = client.url_for(path);
  auto body = co_await get_with_retry(client, url);
  if (!body) co_return std::unexpected(std::move(body).error());
  model::EntryBudget budget;
  auto value = model::read_value_text(*body, budget);
  if (!value) {
    co_return std::unexpected(RequestError::Decode{.url = url, .source = std::move(value).error()});
  }
  co_return std::move(*value);
}

namespace detail {

// Reads the list at base_url + path page by page, each page's entries handed to `take_page`,
// which says whether to read on; reading also ends at a page with fewer than PAGE_SIZE entries.
// A read that `keeps` its pages has all of them count against what one read may keep; one that
// does not (a search) counts each page alone. A failed page fails the read with its error.
template <model::ListEntry Entry, class TakePage>
asio::awaitable<Expected<void>> read_pages(const TrackerClient& client, std::string_view path,
                                           std::size_t max_entries, bool keeps,
                                           TakePage take_page) {
  PageGuard guard;
  model::EntryBudget budget(max_entries);
  for (std::uint64_t skip = 0;; skip += PAGE_SIZE) {
    std::string url = client.url_for(page_path(path, skip));
    auto body = co_await get_with_retry(client, url);
    if (!body) co_return std::unexpected(std::move(body).error());
    if (auto stop = guard.check_page(url, *body)) co_return std::unexpected(std::move(*stop));
    if (!keeps) budget.forget_kept();
    auto page = read_list_body<Entry>(url, *body, budget, PAGE_SIZE);
    if (!page) co_return std::unexpected(std::move(page).error());
    const std::size_t count = page->size();
    const bool read_on = take_page(std::move(*page));
    if (count < PAGE_SIZE || !read_on) break;
    guard.before_next_page(*body);
  }
  co_return Expected<void>{};
}

}  // namespace detail

// All entries of the list at base_url + path, read as Entry in pages of PAGE_SIZE until a page
// holds fewer or `read.limit` entries are in hand. A failed page fails the whole read with that
// page's error (after its GET retries); nothing gathered before it is returned.
template <model::ListEntry Entry>
asio::awaitable<Expected<std::vector<Entry>>> get_all_pages(const TrackerClient& client,
                                                            std::string_view path,
                                                            PagedRead read = {}) {
  std::vector<Entry> entries;
  auto done = co_await detail::read_pages<Entry>(
      client, path, read.max_entries, true, [&entries, &read](std::vector<Entry> page) {
        entries.insert(entries.end(), std::make_move_iterator(page.begin()),
                       std::make_move_iterator(page.end()));
        return entries.size() < read.limit;
      });
  if (!done) co_return std::unexpected(std::move(done).error());
  co_return entries;
}

// The first entry of the list at base_url + path for which `matches` holds, read page by page
// as get_all_pages() reads, keeping nothing of the pages passed; nullopt when the list ends
// without one.
template <model::ListEntry Entry, class Matches>
asio::awaitable<Expected<std::optional<Entry>>> find_in_pages(const TrackerClient& client,
                                                              std::string_view path,
                                                              Matches matches) {
  std::optional<Entry> found;
  auto done = co_await detail::read_pages<Entry>(client, path, model::MAX_LIST_ENTRIES, false,
                                                 [&found, &matches](std::vector<Entry> page) {
                                                   for (Entry& entry : page) {
                                                     if (matches(entry)) {
                                                       found = std::move(entry);
                                                       return false;
                                                     }
                                                   }
                                                   return true;
                                                 });
  if (!done) co_return std::unexpected(std::move(done).error());
  co_return found;
}

}  // namespace tessaly::client
