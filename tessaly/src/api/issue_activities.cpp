/*
 * Reads an issue's change history through the paged list helper, asking for at most limit entries.
 */
#include "tessaly/src/api/issue_activities.h"

#include <utility>

#include "tessaly/src/api/issue_reads.h"

namespace tessaly::api {

namespace {

constexpr std::string_view ACTIVITIES_TAIL =
    "/activities?fields=id,timestamp,author(login,fullName),category(id),"
    "field(name,customField(name)),added(name,id,localizedName,shortName,text),"
    "removed(name,id,localizedName,shortName,text)";

}  // namespace

asio::awaitable<std::expected<std::vector<model::Activity>, client::ClientError>>
fetch_issue_activities(const client::TrackerClient& client, std::string_view issue_id,
                       std::uint32_t limit) {
  auto collected = co_await detail::get_list_as<model::Activity>(
      client, detail::issue_path(issue_id, ACTIVITIES_TAIL), client::PagedRead{.limit = limit});
  if (!collected) co_return std::unexpected(std::move(collected).error());
  // Reading goes by whole pages, and at least one page is read even for limit 0, so the list can
  // be longer than limit. It is cut here to the first limit entries.
  if (collected->size() > limit) collected->resize(limit);
  co_return std::move(collected);
}

}  // namespace tessaly::api
