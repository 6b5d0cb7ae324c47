/*
 * Declares the argument records of the sprint tools. Each gives a title for its schema and lists
 * its members through fields(), whose tuple order sets both the schema's property order and the
 * order of the missing-field checks.
 */
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "src/toolkit/argument_field.h"
#include "src/tools/issue_id_description.h"

namespace plovane::tools {

struct ListSprintsArgs {
  std::string board_name;

  // input_schema_for writes this into the schema's "title".
  static constexpr std::string_view TITLE = "ListSprintsArgs";
  static constexpr auto fields() {
    return std::tuple{arg_field("board_name", &ListSprintsArgs::board_name,
                                "Name of the agile board whose sprints to list.")};
  }
};

struct SetSprintArgs {
  std::string issue_id;
  std::string board_name;
  std::string sprint_name;

  static constexpr std::string_view TITLE = "SetSprintArgs";
  static constexpr auto fields() {
    // Tuple order matters: with several fields missing, the reason names the first of issue_id,
    // board_name and sprint_name that is absent.
    return std::tuple{
        arg_field("issue_id", &SetSprintArgs::issue_id, ISSUE_ID_DESCRIPTION),
        arg_field("board_name", &SetSprintArgs::board_name,
                  "Name of the agile board the sprint belongs to."),
        arg_field("sprint_name", &SetSprintArgs::sprint_name,
                  "Name of the sprint to assign the issue to."),
    };
  }
};

}  // namespace plovane::tools
