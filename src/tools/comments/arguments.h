/*
 * Holds the argument structs of the comment tools. Each struct names itself with TITLE, and its
 * fields() lists every member with its key, a pointer to the member and a description.
 */
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "src/toolkit/argument_field.h"
#include "src/tools/issue_id_description.h"

namespace plovane::tools {

struct ListCommentsArgs {
  std::string issue_id;

  static constexpr std::string_view TITLE = "ListCommentsArgs";
  static constexpr auto fields() {
    return std::tuple{arg_field("issue_id", &ListCommentsArgs::issue_id, ISSUE_ID_DESCRIPTION)};
  }
};

// Both members are plain strings, not std::optional; run_add_comment hands text straight to the
// comment post.
struct AddCommentArgs {
  std::string issue_id;
  std::string text;

  static constexpr std::string_view TITLE = "AddCommentArgs";
  static constexpr auto fields() {
    return std::tuple{
        arg_field("issue_id", &AddCommentArgs::issue_id, ISSUE_ID_DESCRIPTION),
        arg_field("text", &AddCommentArgs::text, "Comment text (Markdown)."),
    };
  }
};

}  // namespace plovane::tools
