#include "tessaly/src/client/paging.h"

#include <functional>

namespace tessaly::client {

std::string page_path(std::string_view path, std::uint64_t skip) {
  std::string paged(path);
  paged += "&$top=";
  paged += std::to_string(PAGE_SIZE);
  paged += "&$skip=";
  paged += std::to_string(skip);
  return paged;
}

namespace detail {

std::optional<RequestError> PageGuard::check_page(std::string_view url,
                                                  std::string_view body) const {
  // Two pages at different offsets with the same bytes (the same size and hash) hold the same
  // entries: the offset was not applied, and every further page would be this one again.
  if (previous_ && previous_->size == body.size() &&
      previous_->hash == std::hash<std::string_view>{}(body)) {
    return RequestError::EndlessPaging{.url = std::string(url),
                                       .reason = RequestError::EndlessPaging::Reason::RepeatedPage,
                                       .pages = pages_read_ + 1};
  }
  return std::nullopt;
}

void PageGuard::before_next_page(std::string_view body) {
  ++pages_read_;
  previous_ = Seen{.size = body.size(), .hash = std::hash<std::string_view>{}(body)};
}

}  // namespace detail
}  // namespace tessaly::client
