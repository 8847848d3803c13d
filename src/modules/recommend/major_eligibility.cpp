/*
 * Tells how close a student's subjects come to what a major's plans ask for. Check reads the
 * major's plans through the selector, drops those of another enrolment code when one is given, and
 * keeps the answer of the best-ranked plan. Describe binds that answer's fields to their JSON keys
 * and documentation.
 */
#include "modules/recommend/major_eligibility.hpp"

#include <optional>
#include <tuple>

namespace modules::recommend {

namespace {

constexpr const char* kUnrestricted = "不限";

}  // namespace

const record::Description<MajorEligibilityDTO>& MajorEligibilityDTO::Describe() {
  using R = MajorEligibilityDTO;
  using F = record::Field<R>;
  static const record::Description<R> description{
      "dto.MajorEligibilityDTO",
      {},
      {
          F{"Eligible", {}, "eligible", &R::Eligible, {}, "考生选科是否满足该专业的选科要求"},
          F{"Missing",
            {},
            "missing",
            &R::Missing,
            {},
            "未满足的选科要求部分（如 化学、化学或生物）；满足时为空数组"},
          F{"Requirement",
            {},
            "requirement",
            &R::Requirement,
            {},
            "该专业的选科要求（不限/物理/物理+化学/化学或生物…）"},
      }};
  return description;
}

base::Result<MajorEligibilityDTO> MajorEligibility::Check(const engine::StudentScore& score,
                                                          const engine::MajorKey& major,
                                                          const std::string& enrollmentCode) const {
  db::Database& db = *db_;
  auto plans = selector_.PlansOfMajor(db, score, major);
  if (!plans) return plans.error().wrap("查询专业信息失败");
  // The plans come unordered: the nearest one, then the enrolment code and batch, decide.
  std::optional<std::tuple<std::size_t, std::string, std::string>> best;
  MajorEligibilityDTO out;
  for (const auto& plan : *plans) {
    if (!enrollmentCode.empty() && plan.EnrollmentCode != enrollmentCode) continue;
    auto missing = engine::MissingSubjectsOf(score, plan);
    // Tuples compare from left to right, so the fewest missing parts win and the codes only break
    // ties: (0, "02", ...) beats (1, "01", ...). The size is taken here, before missing is moved
    // from.
    auto rank = std::tuple(missing.size(), plan.EnrollmentCode, plan.Batch);
    if (best && !(rank < *best)) continue;
    best = std::move(rank);
    out.Eligible = missing.empty();
    out.Missing = std::move(missing);
    out.Requirement = plan.SubjectRequirement.empty() ? kUnrestricted : plan.SubjectRequirement;
  }
  // No plan matched, and out still holds its default Eligible of true, so returning it would
  // report an unknown major as open to the student.
  if (!best) return base::NotFound(std::string(kNoSuchPlan));
  return out;
}

}  // namespace modules::recommend
