/*
 * Declares the argument records of the article tools. Each pairs a schema title with a fields()
 * tuple of name, member and description; the tuple's order sets both the schema's property order
 * and the order of the missing-field checks.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "src/toolkit/argument_field.h"

namespace plovane::tools {

struct ListArticlesArgs {
  // Each filter starts empty, and a null or absent argument leaves it so; run_list_articles hands
  // the filters on through optional_view.
  std::optional<std::string> project_short_name{};
  std::optional<std::string> query{};
  // Read by read_u32, so a negative, fractional or over-range top fails the whole call before the
  // tracker is asked.
  std::optional<std::uint32_t> top{};

  static constexpr std::string_view TITLE = "ListArticlesArgs";
  static constexpr auto fields() {
    return std::tuple{
        arg_field("project_short_name", &ListArticlesArgs::project_short_name,
                  "Optional project short name to filter by (e.g. `PROJ`)."),
        arg_field("query", &ListArticlesArgs::query,
                  "Optional YouTrack search query to filter articles."),
        arg_field("top", &ListArticlesArgs::top, "Maximum number of articles to return."),
    };
  }
};

// Shared by the tools that need nothing but the article.
struct ArticleIdArgs {
  // One text holds either id form; the bodies pass it on without telling the forms apart.
  std::string id{};

  static constexpr std::string_view TITLE = "ArticleIdArgs";
  static constexpr auto fields() {
    return std::tuple{
        arg_field("id", &ArticleIdArgs::id,
                  "Article ID, either the readable ID (e.g. `PROJ-A-1`) or the database ID."),
    };
  }
};

struct CreateArticleArgs {
  std::string project_short_name{};
  std::string summary{};
  std::optional<std::string> content{};
  // Handed on through optional_view, so an absent or null parent reaches the operation as no
  // parent.
  std::optional<std::string> parent_id{};

  static constexpr std::string_view TITLE = "CreateArticleArgs";
  static constexpr auto fields() {
    // The schema lists these four properties in this order: project_short_name, summary, content,
    // parent_id.
    return std::tuple{
        arg_field("project_short_name", &CreateArticleArgs::project_short_name,
                  "Project short name the article belongs to (e.g. `PROJ`)."),
        arg_field("summary", &CreateArticleArgs::summary, "Article summary (title)."),
        arg_field("content", &CreateArticleArgs::content, "Article content (Markdown)."),
        arg_field("parent_id", &CreateArticleArgs::parent_id,
                  "Optional parent article ID to nest this article under."),
    };
  }
};

struct UpdateArticleArgs {
  // Only summary and content are optional here; each may be given alone.
  std::string id{};
  std::optional<std::string> summary{};
  std::optional<std::string> content{};

  static constexpr std::string_view TITLE = "UpdateArticleArgs";
  static constexpr auto fields() {
    return std::tuple{
        arg_field("id", &UpdateArticleArgs::id,
                  "Article ID, either the readable ID or the database ID."),
        arg_field("summary", &UpdateArticleArgs::summary, "New summary (title)."),
        arg_field("content", &UpdateArticleArgs::content, "New content (Markdown)."),
    };
  }
};

}  // namespace plovane::tools
