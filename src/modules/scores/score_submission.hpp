#pragma once
// The body of a score submission, read and validated the one way that saving and trying a score
// share, so both answer the same 400 messages.
#include "base/result.hpp"
#include "modules/scores/save_score_request.hpp"
#include "web/context.hpp"

namespace modules::scores {

// The validated request with the caller as its owner; else the failure whose message is the 400
// answer ("参数错误" or "校验失败: ...").
base::Result<scores::SaveScoreRequest> ReadScoreSubmission(web::Context& c);

}  // namespace modules::scores
