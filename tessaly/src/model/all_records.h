#pragma once

// Every record of the tracker's data, for callers that read or write several of them.

#include "tessaly/src/model/activity.h"
#include "tessaly/src/model/agile_board.h"
#include "tessaly/src/model/article.h"
#include "tessaly/src/model/attachment.h"
#include "tessaly/src/model/author.h"
#include "tessaly/src/model/bundle_value.h"
#include "tessaly/src/model/custom_field.h"
#include "tessaly/src/model/issue.h"
#include "tessaly/src/model/issue_comment.h"
#include "tessaly/src/model/issue_link.h"
#include "tessaly/src/model/issue_link_type.h"
#include "tessaly/src/model/project.h"
#include "tessaly/src/model/record_io.h"
#include "tessaly/src/model/sprint.h"
#include "tessaly/src/model/user.h"
#include "tessaly/src/model/work_item.h"
