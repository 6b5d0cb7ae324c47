/*
 * Gives the article records their read tables. ArticleRef, ArticleProjectRef and ArticleTag accept
 * each key as missing or null. Article has no required key, but it rejects null for its time
 * stamps and for hasChildren. Each table pairs a camelCase JSON key with the snake_case member it
 * fills, and the Codecs are instantiated here for the header's extern declarations.
 */
#include "tessaly/src/model/article.h"

#include "tessaly/src/model/record_codec.h"

namespace tessaly::model {

template <>
struct detail::RecordTable<ArticleRef> {
  static constexpr std::string_view NAME = "struct ArticleRef";
  static constexpr auto FIELDS = std::tuple{
      field("id", &ArticleRef::id, Missing::Default, Null::Default),
      field("idReadable", &ArticleRef::id_readable, Missing::Default, Null::Default),
      field("summary", &ArticleRef::summary, Missing::Default, Null::Default),
  };
};

template <>
struct detail::RecordTable<ArticleProjectRef> {
  static constexpr std::string_view NAME = "struct ArticleProjectRef";
  static constexpr auto FIELDS = std::tuple{
      field("id", &ArticleProjectRef::id, Missing::Default, Null::Default),
      field("shortName", &ArticleProjectRef::short_name, Missing::Default, Null::Default),
      field("name", &ArticleProjectRef::name, Missing::Default, Null::Default),
  };
};

template <>
struct detail::RecordTable<ArticleTag> {
  static constexpr std::string_view NAME = "struct ArticleTag";
  static constexpr auto FIELDS = std::tuple{
      field("id", &ArticleTag::id, Missing::Default, Null::Default),
      field("name", &ArticleTag::name, Missing::Default, Null::Default),
  };
};

template <>
struct detail::RecordTable<Article> {
  static constexpr std::string_view NAME = "struct Article";
  static constexpr auto FIELDS = std::tuple{
      field("id", &Article::id, Missing::Default, Null::Default),
      field("idReadable", &Article::id_readable, Missing::Default, Null::Default),
      field("summary", &Article::summary, Missing::Default, Null::Default),
      field("content", &Article::content, Missing::Default, Null::Default),
      field("updated", &Article::updated, Missing::Default, Null::Fails),
      field("created", &Article::created, Missing::Default, Null::Fails),
      field("hasChildren", &Article::has_children, Missing::Default, Null::Fails),
      field("parentArticle", &Article::parent_article, Missing::Default, Null::Default),
      field("project", &Article::project, Missing::Default, Null::Default),
      field("tags", &Article::tags, Missing::Default, Null::Default),
      field("visibility", &Article::visibility, Missing::Default, Null::Default),
      field("reporter", &Article::reporter, Missing::Default, Null::Default),
  };
};

// Explicit instantiation definitions matching the extern declarations in article.h.
template struct Codec<ArticleRef>;
template struct Codec<ArticleProjectRef>;
template struct Codec<ArticleTag>;
template struct Codec<Article>;

}  // namespace tessaly::model
