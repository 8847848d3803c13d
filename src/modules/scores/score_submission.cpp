/*
 * Turns a request body into a validated submission with its rule, stopping at the first step that
 * fails.
 */
#include "modules/scores/score_submission.hpp"

#include "common/context.hpp"
#include "web/binding.hpp"

namespace modules::scores {

base::Result<ScoreSubmission> ReadScoreSubmission(web::Context& c, db::Executor& ex) {
  auto body = web::BodyJson(c);
  if (!body) return base::Invalid("参数错误");
  auto req = scores::BindSaveScoreRequest(*body);
  if (!req) return base::Invalid("参数错误");
  // The province's track system decides which tracks and subjects are valid.
  auto rule = ScoreRuleReader().Of(ex, req->Province, req->ProfessionalCategory);
  // Passed on unchanged, so a failed lookup is not reported as Invalid.
  if (!rule) return rule.error();
  if (auto st = req->Validate(rule->TrackSystem); !st)
    return base::Invalid("校验失败: " + st.error().message);
  // Validate may have emptied the sub-category list; that changed request is returned.
  req->CreateBy = common::GetLoginUserID(c);
  return ScoreSubmission{std::move(*req), std::move(*rule)};
}

}  // namespace modules::scores
