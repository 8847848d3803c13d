// Score submission: a body is read as JSON, bound into a SaveScoreRequest and validated. Binding
// never keeps a sub-category twice, validation gives the same verdict when repeated, and a
// request it accepts holds only scores within their ranges.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "modules/scores/save_score_request.hpp"
#include "record/json_value.hpp"

namespace {

// The "fail: " prefix keeps the two outcomes apart even when a failure's message is itself "ok":
// that gives "fail: ok", which differs from "ok".
std::string Verdict(const base::Status& status) {
  return status.ok() ? std::string("ok") : "fail: " + status.error().message;
}

// Restates the limits as its own literals instead of asking Validate again, so a validator that
// starts to let more through aborts here. Call it only for a request whose validation succeeded.
void CheckAccepted(const modules::scores::SaveScoreRequest& req) {
  using modules::scores::isValidScore;
  fuzz::Require(req.CognitioPolyclinic == "文科" || req.CognitioPolyclinic == "理科",
                "an accepted request names a subject track");
  fuzz::Require(req.SubjectList.size() <= 3, "an accepted request has at most three electives");
  fuzz::Require(isValidScore(req.ProfessionalScore, 300) && isValidScore(req.CulturalScore, 750) &&
                    isValidScore(req.EnglishScore, 150) && isValidScore(req.ChineseScore, 150),
                "an accepted request has headline scores in range");
  for (const auto& [name, score] : req.ProfessionalCategoryChildrenScore)
    fuzz::Require(isValidScore(score, 300), "an accepted request has sub-category scores in range");
  // Only the counts are compared: two selected sub-categories with two scores pass, two with one
  // score abort.
  fuzz::Require(
      req.ProfessionalCategoryChildren.size() == req.ProfessionalCategoryChildrenScore.size(),
      "an accepted request scores each selected sub-category once");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto body = record::ParseJson(text);
  if (!body.ok()) return 0;
  auto bound = modules::scores::BindSaveScoreRequest(*body);
  // Refusing to bind is a legal outcome for valid JSON of the wrong shape, but it has to carry a
  // message.
  if (!bound.ok()) {
    fuzz::Require(!bound.error().message.empty(), "a binding failure says why");
    return 0;
  }
  auto& req = *bound;
  // The set holds views, so the names inside req must stay unmodified while it is in use. insert
  // reports false in second when the name was already there.
  std::set<std::string_view> names;
  for (const auto& [name, score] : req.ProfessionalCategoryChildrenScore)
    fuzz::Require(names.insert(name).second, "a bound score map has each sub-category once");

  // Both runs use the same object, so a first validation that altered req in a way that matters
  // would show up as a different second verdict.
  const base::Status first = req.Validate();
  const base::Status second = req.Validate();
  fuzz::Require(Verdict(first) == Verdict(second), "validation gives the same verdict twice");
  if (first.ok()) CheckAccepted(req);
  return 0;
}
