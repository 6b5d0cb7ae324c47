#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "platform/http/request.h"
#include "tessaly/src/client/request_error.h"

namespace tessaly::client::detail {

// A change's 2xx answer: the status rides along so that a body which then fails to read as the
// record can still say that the tracker accepted the request.
struct ChangeAnswer {
  std::uint16_t status = 0;
  std::string body;
};

// What one exchange of a change (a POST or DELETE, sent once) means. A 2xx answer counts only
// when the tracker's API can have given it: an empty body, or JSON that is not served as an HTML
// page; anything else came from something in front of the tracker (NotFromApi). An error says
// whether the change may have been made all the same: a 2xx head came (accepted_with), or the
// whole request went out and nothing answered it (sent_unanswered).
[[nodiscard]] std::expected<ChangeAnswer, RequestError> settle_change(std::string_view url,
                                                                      plv::http::Outcome outcome);

}  // namespace tessaly::client::detail
