#pragma once
// The body of a score submission, read and validated the one way that saving and trying a score
// share, so both answer the same 400 messages.
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/scores/save_score_request.hpp"
#include "modules/scores/score_rule.hpp"
#include "web/context.hpp"

namespace modules::scores {

struct ScoreSubmission {
  scores::SaveScoreRequest Request;  // validated, the caller as its owner
  scores::ScoreRule Rule;            // its province's rule, looked up on the caller's executor
};

// The validated request and the rule it was validated under; else the failure: Invalid with the
// 400 message ("参数错误" or "校验失败: ..."), or the store's when the rule could not be read.
base::Result<ScoreSubmission> ReadScoreSubmission(web::Context& c, db::Executor& ex);

// The 400 answers of a submission whose track or subjects do not fit its province's track
// system, one per system, for the API description of the routes that read one.
inline constexpr std::string_view kTrackRefusals[] = {
    "校验失败: 考试类型必须是'文科'或'理科'",
    "校验失败: 考试类型必须是'物理类'或'历史类'",
    "校验失败: 选考科目必须是化学、生物、政治、地理中的两门",
    "校验失败: 考试类型必须是'综合'",
    "校验失败: 选考科目必须是物理、化学、生物、政治、历史、地理中的三门",
};

}  // namespace modules::scores
