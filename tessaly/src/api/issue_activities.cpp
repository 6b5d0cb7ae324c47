#include "tessaly/src/api/issue_activities.h"

#include <cstddef>
#include <string>
#include <utility>

#include "tessaly/src/api/issue_get.h"

namespace tessaly::api {

namespace {

constexpr std::string_view ACTIVITIES_TAIL =
    "/activities?fields=id,timestamp,author(login,fullName),category(id),"
    "field(name,customField(name)),added(name,id,localizedName,shortName,text),"
    "removed(name,id,localizedName,shortName,text)";

std::string page_path(const std::string& base_path, std::uint64_t skip) {
  return base_path + "&$top=" + std::to_string(ACTIVITY_PAGE_SIZE) +
         "&$skip=" + std::to_string(skip);
}

}  // namespace

asio::awaitable<std::expected<std::vector<model::Activity>, client::ClientError>>
fetch_issue_activities(const client::TrackerClient& client, std::string_view issue_id,
                       std::uint32_t limit) {
  const std::string base_path = detail::issue_path(issue_id, ACTIVITIES_TAIL);
  std::vector<model::Activity> collected;
  // 64 bits: skip may pass the largest limit by a page before the loop ends.
  for (std::uint64_t skip = 0;; skip += ACTIVITY_PAGE_SIZE) {
    auto fetch = detail::get_as<std::vector<model::Activity>>(client, page_path(base_path, skip));
    auto page = co_await std::move(fetch);
    if (!page) co_return std::unexpected(std::move(page).error());
    const std::size_t page_size = page->size();
    for (model::Activity& activity : *page) collected.push_back(std::move(activity));
    if (page_size < ACTIVITY_PAGE_SIZE || collected.size() >= limit) break;
  }
  if (collected.size() > limit) collected.resize(limit);
  co_return std::move(collected);
}

}  // namespace tessaly::api
