#include "platform/url/parser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include "platform/log/fatal.h"
#include "platform/url/code_points.h"
#include "platform/url/host.h"

namespace plv::url {

namespace {

struct SpecialScheme {
  std::string_view name;
  std::optional<std::uint16_t> default_port;
};

constexpr std::array<SpecialScheme, 6> SPECIAL_SCHEMES = {{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

const SpecialScheme* find_special_scheme(std::string_view scheme) {
  const auto it = std::find_if(SPECIAL_SCHEMES.begin(), SPECIAL_SCHEMES.end(),
                               [&](const SpecialScheme& s) { return s.name == scheme; });
  return it == SPECIAL_SCHEMES.end() ? nullptr : &*it;
}

// Offsets and sizes are 32-bit in a parsed URL's layout, so longer texts are refused outright.
constexpr std::size_t MAX_INPUT_BYTES = std::numeric_limits<std::uint32_t>::max();

// Leading and trailing controls and spaces go, and so do tabs and newlines anywhere: they are
// what copying a URL out of a document or a shell variable tends to bring along.
std::string preprocess(std::string_view text) {
  const auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && is_c0_or_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_c0_or_space(text.back())) text.remove_suffix(1);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return out;
}

bool is_scheme_byte(char c) {
  return is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.';
}

// "C:" or "c|": a file URL whose host would be this is a DOS path, not a host.
bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

// The states of the parser up to the start of the path; from there on nothing can fail.
enum class State {
  SchemeStart,
  Scheme,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  PathOrAuthority,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
};

// End of input is a code point of its own to the state machine.
constexpr int END = -1;

class UrlParser {
 public:
  explicit UrlParser(std::string input) : input_(std::move(input)) {}

  std::expected<UrlParts, Failure> run() {
    // Every state either consumes its byte or hands it to a later state, so the pointer can
    // step back only a bounded number of times per byte; the bound below is never reached.
    const std::size_t max_steps = 4 * input_.size() + 16;
    for (std::size_t step = 0; step < max_steps; ++step, ++pointer_) {
      auto done = step_once(current());
      if (done) return std::move(*done);
    }
    plv::fatal("the URL parser did not reach the end of its input");
  }

 private:
  using Outcome = std::optional<std::expected<UrlParts, Failure>>;

  int current() const {
    return pointer_ >= 0 && static_cast<std::size_t>(pointer_) < input_.size()
               ? static_cast<unsigned char>(input_[static_cast<std::size_t>(pointer_)])
               : END;
  }
  std::string_view remaining() const {
    const auto next = static_cast<std::size_t>(pointer_ + 1);
    return next < input_.size() ? std::string_view(input_).substr(next) : std::string_view();
  }
  bool is_special() const { return special_ != nullptr; }
  // The bytes that end an authority, a host or a port.
  bool ends_authority(int c) const {
    return c == END || c == '/' || c == '?' || c == '#' || (is_special() && c == '\\');
  }

  static Outcome fail(Failure failure) { return std::unexpected(failure); }

  // Whatever follows the authority is path, query and fragment, and nothing in them can fail:
  // the path ends at the first '?' or '#', the query at the first '#' after it. Userinfo and
  // hosts never hold either byte, since both end an authority.
  Outcome accept() {
    const auto at = std::min(static_cast<std::size_t>(pointer_), input_.size());
    const std::string_view rest = std::string_view(input_).substr(at);
    const std::size_t hash = rest.find('#');
    url_.has_fragment = hash != std::string_view::npos;
    url_.has_query = rest.substr(0, hash).find('?') != std::string_view::npos;
    return std::move(url_);
  }

  Outcome step_once(int c) {
    switch (state_) {
      case State::SchemeStart: return scheme_start(c);
      case State::Scheme: return scheme(c);
      case State::SpecialAuthoritySlashes: return special_authority_slashes(c);
      case State::SpecialAuthorityIgnoreSlashes: return special_authority_ignore_slashes(c);
      case State::PathOrAuthority: return path_or_authority(c);
      case State::Authority: return authority(c);
      case State::Host: return host(c);
      case State::Port: return port(c);
      case State::File: return file(c);
      case State::FileSlash: return file_slash(c);
      case State::FileHost: return file_host(c);
    }
    plv::fatal("the URL parser is in an unknown state");
  }

  Outcome scheme_start(int c) {
    // Without a scheme the text could only be relative, and there is nothing to resolve it on.
    if (c == END || !is_ascii_alpha(static_cast<char>(c))) {
      return fail(Failure::RelativeUrlWithoutBase);
    }
    buffer_ += ascii_lower(static_cast<char>(c));
    state_ = State::Scheme;
    return std::nullopt;
  }

  Outcome scheme(int c) {
    if (c != END && is_scheme_byte(static_cast<char>(c))) {
      buffer_ += ascii_lower(static_cast<char>(c));
      return std::nullopt;
    }
    if (c != ':') return fail(Failure::RelativeUrlWithoutBase);
    url_.scheme = std::move(buffer_);
    buffer_.clear();
    special_ = find_special_scheme(url_.scheme);
    if (url_.scheme == "file") {
      state_ = State::File;
    } else if (is_special()) {
      state_ = State::SpecialAuthoritySlashes;
    } else if (remaining().starts_with('/')) {
      state_ = State::PathOrAuthority;
      ++pointer_;
    } else {
      return accept();  // an opaque path: "mailto:x", "javascript:..."
    }
    return std::nullopt;
  }

  Outcome special_authority_slashes(int c) {
    // "http:example.com" and "http:/example.com" still name the host example.com.
    state_ = State::SpecialAuthorityIgnoreSlashes;
    if (c == '/' && remaining().starts_with('/')) {
      ++pointer_;
    } else {
      --pointer_;
    }
    return std::nullopt;
  }

  Outcome special_authority_ignore_slashes(int c) {
    if (c != '/' && c != '\\') {
      state_ = State::Authority;
      --pointer_;
    }
    return std::nullopt;
  }

  Outcome path_or_authority(int c) {
    if (c == '/') {
      state_ = State::Authority;
      return std::nullopt;
    }
    return accept();  // "sc:/path": a path without an authority
  }

  Outcome authority(int c) {
    if (c == '@') {
      // Credentials end at the last '@' of the authority; their content cannot fail.
      at_sign_seen_ = true;
      buffer_.clear();
      return std::nullopt;
    }
    if (ends_authority(c)) {
      if (at_sign_seen_ && buffer_.empty()) return fail(Failure::EmptyHost);
      pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
      buffer_.clear();
      state_ = State::Host;
      return std::nullopt;
    }
    buffer_ += static_cast<char>(c);
    return std::nullopt;
  }

  Outcome host(int c) {
    if (c == ':' && !inside_brackets_) {
      if (buffer_.empty()) return fail(Failure::EmptyHost);
      auto parsed = parse_host(buffer_, !is_special());
      if (!parsed) return fail(parsed.error());
      url_.host = std::move(*parsed);
      buffer_.clear();
      state_ = State::Port;
      return std::nullopt;
    }
    if (ends_authority(c)) {
      if (is_special() && buffer_.empty()) return fail(Failure::EmptyHost);
      auto parsed = parse_host(buffer_, !is_special());
      if (!parsed) return fail(parsed.error());
      url_.host = std::move(*parsed);
      return accept();
    }
    if (c == '[') inside_brackets_ = true;
    if (c == ']') inside_brackets_ = false;
    buffer_ += static_cast<char>(c);
    return std::nullopt;
  }

  Outcome port(int c) {
    if (c != END && is_ascii_digit(static_cast<char>(c))) {
      // Leading zeros are allowed; saturate so that a long run of digits stays out of range.
      port_value_ = std::min<std::uint32_t>(port_value_ * 10 + static_cast<std::uint32_t>(c - '0'),
                                            MAX_PORT + 1);
      port_digits_ = true;
      return std::nullopt;
    }
    if (!ends_authority(c)) return fail(Failure::InvalidPortNumber);
    if (port_digits_) {
      if (port_value_ > MAX_PORT) return fail(Failure::InvalidPortNumber);
      const auto value = static_cast<std::uint16_t>(port_value_);
      if (special_ == nullptr || special_->default_port != value) url_.port = value;
    }
    return accept();
  }

  Outcome file(int c) {
    url_.host = std::string();
    if (c == '/' || c == '\\') {
      state_ = State::FileSlash;
      return std::nullopt;
    }
    return accept();  // "file:path"
  }

  Outcome file_slash(int c) {
    if (c == '/' || c == '\\') {
      state_ = State::FileHost;
      return std::nullopt;
    }
    return accept();  // "file:/path"
  }

  Outcome file_host(int c) {
    if (c != END && c != '/' && c != '\\' && c != '?' && c != '#') {
      buffer_ += static_cast<char>(c);
      return std::nullopt;
    }
    // "file://C:/x" names the drive, not a host called "C:".
    if (is_windows_drive_letter(buffer_) || buffer_.empty()) return accept();
    auto parsed = parse_host(buffer_, false);
    if (!parsed) return fail(parsed.error());
    url_.host = *parsed == "localhost" ? std::string() : std::move(*parsed);
    return accept();
  }

  static constexpr std::uint32_t MAX_PORT = 65535;

  const std::string input_;
  std::ptrdiff_t pointer_ = 0;
  State state_ = State::SchemeStart;
  std::string buffer_;
  UrlParts url_;
  const SpecialScheme* special_ = nullptr;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool port_digits_ = false;
  std::uint32_t port_value_ = 0;
};

}  // namespace

std::expected<UrlParts, Failure> parse_absolute(std::string_view text) {
  if (text.size() > MAX_INPUT_BYTES) return std::unexpected(Failure::UrlTooLong);
  return UrlParser(preprocess(text)).run();
}

}  // namespace plv::url
