#include "platform/url/idna.h"

#include <unicode/uidna.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "platform/log/fatal.h"
#include "platform/url/code_points.h"

namespace plv::url {

namespace {

constexpr std::uint32_t UTS46_OPTIONS = UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                        UIDNA_NONTRANSITIONAL_TO_ASCII |
                                        UIDNA_NONTRANSITIONAL_TO_UNICODE;

// ICU reports these whatever the options; they belong to the hyphen and DNS-length rules, which
// URLs do not apply ("x..ß" and "-x.ß" are fine hosts).
constexpr std::uint32_t IGNORED_ERRORS =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

constexpr std::size_t MAX_DOMAIN_BYTES = std::numeric_limits<std::int32_t>::max() / 8;

struct IdnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// Opened once and shared: a UTS #46 instance is immutable after it is opened.
const UIDNA& uts46() {
  static const std::unique_ptr<UIDNA, IdnaCloser> instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* idna = uidna_openUTS46(UTS46_OPTIONS, &status);
    if (U_FAILURE(status) || idna == nullptr) {
      // Without its data ICU cannot judge any domain; carrying on would refuse good URLs.
      plv::fatal(std::string("cannot open the UTS #46 processor: ") + u_errorName(status));
    }
    return std::unique_ptr<UIDNA, IdnaCloser>(idna);
  }();
  return *instance;
}

// Where today's IDNA mapping table differs from the one of older ICU releases (which still
// disallow these, or map U+1E9E to "ss"), so that a domain browsers accept is not refused:
// - format characters now ignored: U+180E MONGOLIAN VOWEL SEPARATOR and the deprecated format
//   characters U+206A..U+206F;
// - capitals whose small letters came after the first IDNA standard, now mapped to them, and
//   U+1E9E CAPITAL SHARP S, now mapped to U+00DF;
// - five CJK compatibility ideographs whose decompositions were corrected, now mapped to them.
// They are applied before ICU sees the domain; everything else is left to ICU.
struct NewerMapping {
  UChar32 first;
  UChar32 last;
  UChar32 target;  // the mapping of first (a range maps onto consecutive code points)
};
constexpr UChar32 IGNORED = -1;
constexpr NewerMapping NEWER_MAPPINGS[] = {
    {0x04C0, 0x04C0, 0x04CF},    {0x10A0, 0x10C5, 0x2D00},   {0x180E, 0x180E, IGNORED},
    {0x1E9E, 0x1E9E, 0x00DF},    {0x206A, 0x206F, IGNORED},  {0x2132, 0x2132, 0x214E},
    {0x2183, 0x2183, 0x2184},    {0x2F868, 0x2F868, 0x36FC}, {0x2F874, 0x2F874, 0x5F53},
    {0x2F91F, 0x2F91F, 0x243AB}, {0x2F95F, 0x2F95F, 0x7AEE}, {0x2F9BF, 0x2F9BF, 0x45D7},
};

// c after the table above: itself, another code point, or IGNORED.
UChar32 newer_mapping(UChar32 c) {
  for (const auto& m : NEWER_MAPPINGS) {
    if (c >= m.first && c <= m.last)
      return m.target == IGNORED ? IGNORED : m.target + (c - m.first);
  }
  return c;
}

// The domain with the newer mappings applied, or nullopt when it is not well-formed UTF-8: a
// decoder would turn the bad bytes into U+FFFD, which no domain may hold. Working per code
// point keeps a dropped character from gluing the pieces of a broken sequence into a good one.
std::optional<std::string> with_newer_mappings(std::string_view domain) {
  std::string out;
  out.reserve(domain.size());
  const auto length = static_cast<int32_t>(domain.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(domain.data(), i, length, c);
    if (c < 0) return std::nullopt;
    const UChar32 mapped = newer_mapping(c);
    if (mapped == IGNORED) continue;
    char bytes[U8_MAX_LENGTH];
    int32_t size = 0;
    U8_APPEND_UNSAFE(bytes, size, mapped);
    out.append(bytes, static_cast<std::size_t>(size));
  }
  return out;
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  if (is_ascii(domain)) {
    std::string lowered(domain);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), ascii_lower);
    return lowered;
  }

  // ICU counts in 32-bit lengths; a domain that long is no domain anyone can mean.
  if (domain.size() > MAX_DOMAIN_BYTES) return std::nullopt;

  const auto mapped = with_newer_mappings(domain);
  if (!mapped) return std::nullopt;

  std::string out(domain.size() * 4 + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(&uts46(), mapped->data(), static_cast<int32_t>(mapped->size()),
                               out.data(), static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(length), '\0');
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~IGNORED_ERRORS) != 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::nullopt;
}

}  // namespace plv::url
