/*
 * Declares the knowledge-base article and the small records it refers to: its parent, its project
 * and its tags. Each is a plain struct with defaulted equality, marked as a record, with its Codec
 * declared extern and built in article.cpp.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/value.h"
#include "tessaly/src/model/author.h"
#include "tessaly/src/model/record_io.h"

namespace tessaly::model {

// The parent of an article.
struct ArticleRef {
  std::string id{};
  std::string id_readable{};
  std::string summary{};

  friend bool operator==(const ArticleRef&, const ArticleRef&) = default;
};

// The project of an article.
struct ArticleProjectRef {
  std::string id{};
  std::string short_name{};
  std::string name{};

  friend bool operator==(const ArticleProjectRef&, const ArticleProjectRef&) = default;
};

struct ArticleTag {
  std::string id{};
  std::string name{};

  friend bool operator==(const ArticleTag&, const ArticleTag&) = default;
};

// A knowledge-base article. `visibility` is not interpreted: any JSON but null is kept as sent.
struct Article {
  std::string id{};
  std::string id_readable{};
  std::string summary{};
  std::string content{};
  std::int64_t updated = 0;  // time stamps
  std::int64_t created = 0;
  bool has_children = false;
  std::optional<ArticleRef> parent_article{};
  std::optional<ArticleProjectRef> project{};
  // Empty when tags is missing or null.
  std::vector<ArticleTag> tags{};
  // The optional keeps an absent or null visibility apart from any JSON value that was actually
  // sent.
  std::optional<plv::json::Value> visibility{};
  // Optional here, unlike the plain Author of Attachment and Activity.
  std::optional<Author> reporter{};

  friend bool operator==(const Article&, const Article&) = default;
};

template <>
inline constexpr bool is_record<ArticleRef> = true;
template <>
inline constexpr bool is_record<ArticleProjectRef> = true;
template <>
inline constexpr bool is_record<ArticleTag> = true;
template <>
inline constexpr bool is_record<Article> = true;
extern template struct Codec<ArticleRef>;
extern template struct Codec<ArticleProjectRef>;
extern template struct Codec<ArticleTag>;
extern template struct Codec<Article>;

}  // namespace tessaly::model
