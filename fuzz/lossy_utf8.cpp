// Decodes the input as the text of a tracker's error body, which the peer then reads inside an
// error message: the result must be UTF-8, and exactly the input with each maximal ill-formed
// subpart replaced by U+FFFD, as an independent model of the rule gives it.

#include "tessaly/src/client/lossy_utf8.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/check.h"
#include "fuzz/support/entry_point.h"
#include "fuzz/support/utf8_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes = plv::fuzz::as_text(data, size);
  const std::string decoded = tessaly::client::decode_lossy_utf8(bytes);
  plv::fuzz::require(plv::fuzz::is_valid_utf8(decoded), "the decoded text is not UTF-8");
  plv::fuzz::require(decoded == plv::fuzz::replace_invalid_utf8(bytes),
                     "the decoded text replaces other bytes than the maximal ill-formed subparts");
  return 0;
}
