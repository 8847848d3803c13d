#include "modules/scores/score_submission.hpp"

#include "common/context.hpp"
#include "web/binding.hpp"

namespace modules::scores {

base::Result<scores::SaveScoreRequest> ReadScoreSubmission(web::Context& c) {
  auto body = web::BodyJson(c);
  if (!body) return base::Fail("参数错误");
  auto req = scores::BindSaveScoreRequest(*body);
  if (!req) return base::Fail("参数错误");
  if (auto st = req->Validate(); !st) return base::Fail("校验失败: " + st.error().message);
  req->CreateBy = common::GetLoginUserID(c);
  return req;
}

}  // namespace modules::scores
