/*
 * Describes the odds answer to the record layer, tying each member to its names and a description
 * text. FormOddsVO is the root and nests the entry and group descriptions through record::Nest.
 * Each description is a function-local static, built on the first call and shared by later ones,
 * so the returned references stay valid while the program runs.
 */
#include "modules/forms/form_odds_vo.hpp"

#include "record/nested.hpp"

namespace modules::forms {

// Two scales meet here: EnrollProbability is the stored chance on 0–100, LandingProbability a
// share of the draws on 0–1, so a quarter is 25 in one and 0.25 in the other.
const record::Description<FormOddsEntryVO>& FormOddsEntryVO::Describe() {
  using R = FormOddsEntryVO;
  using F = record::Field<R>;
  // clang-format off
  static const record::Description<R> description{
      "vo.FormOddsEntryVO",
      {},
      {
          F{"Indexs", {}, "indexs", &R::Indexs, {}, "志愿顺序（从 1 起）"},
          F{"SchoolCode", {}, "schoolCode", &R::SchoolCode, {}, "院校代码"},
          F{"SchoolName", {}, "schoolName", &R::SchoolName, {}, "院校名称"},
          F{"MajorCode", {}, "majorCode", &R::MajorCode, {}, "专业代码"},
          F{"MajorName", {}, "majorName", &R::MajorName, {}, "专业名称"},
          F{"EnrollmentCode", {}, "enrollmentCode", &R::EnrollmentCode, {}, "招生代码"},
          F{"EnrollProbability", {}, "enrollProbability", &R::EnrollProbability, {}, "录取概率（志愿单中保存的，0–100）"},
          F{"ProbabilityKnown", {}, "probabilityKnown", &R::ProbabilityKnown, {}, "录取概率是否为评估结果（否则模拟中该志愿不录取）"},
          F{"LandingProbability", {}, "landingProbability", &R::LandingProbability, {}, "落点概率：投档后在该志愿被录取的模拟次数占比（0–1）"},
      }};
  // clang-format on
  return description;
}

// LandingProbability already contains ReassignedProbability, so the two must not be added;
// RejectedProbability stands outside it and is counted in the form's slide.
const record::Description<FormOddsGroupVO>& FormOddsGroupVO::Describe() {
  using R = FormOddsGroupVO;
  using F = record::Field<R>;
  // GroupCode is a plain string, so its empty value has to stand for null; the flags declare the
  // field nullable.
  constexpr record::FieldFlags kNullable{.nullable = true, .nullableInModel = true};
  // clang-format off
  static const record::Description<R> description{
      "vo.FormOddsGroupVO",
      {},
      {
          F{"SchoolCode", {}, "schoolCode", &R::SchoolCode, {}, "院校代码"},
          F{"GroupCode", {}, "groupCode", &R::GroupCode, {}, "专业组代码（招生计划未标注专业组时为 null）", kNullable},
          F{"Fctj", {}, "fctj", &R::Fctj, {}, "本专业组服从调剂（0 否，1 是）"},
          F{"Indexs", {}, "indexs", &R::Indexs, {}, "组内志愿的顺序"},
          F{"LandingProbability", {}, "landingProbability", &R::LandingProbability, {}, "在该专业组被录取的概率（组内所填专业的落点概率与调剂录取之和，0–1）"},
          F{"ReassignedProbability", {}, "reassignedProbability", &R::ReassignedProbability, {}, "调剂录取的概率：组内所填专业均未录取，服从调剂后被调剂到该组未填报的专业（0–1）"},
          F{"RejectedProbability", {}, "rejectedProbability", &R::RejectedProbability, {}, "退档的概率：进入该组但所填专业均未录取且不服从调剂，按平行志愿一轮只投一次档，计入滑档（0–1）"},
      }};
  // clang-format on
  return description;
}

// SlideProbability includes the rejections reported per group. ExpectedEntry holds an Indexs
// value, and as those start at 1, 0 is free to mean that no entry lands.
const record::Description<FormOddsVO>& FormOddsVO::Describe() {
  using R = FormOddsVO;
  using F = record::Field<R>;
  // Groups is an optional: no value means the form is not filed by groups, which differs from an
  // empty list.
  constexpr record::FieldFlags kNullable{.nullable = true, .nullableInModel = true};
  // clang-format off
  static const record::Description<R> description{
      "vo.FormOddsVO",
      {},
      {
          F{"FormRule", {}, "formRule", &R::FormRule, {}, "模拟所按的投档规则：平行 或 顺序（成绩所在省份当年该类别的规则；未启用省份或没有规则时为 平行）"},
          F{"Draws", {}, "draws", &R::Draws, {}, "模拟次数（按志愿单ID固定种子，同一志愿单每次结果相同）"},
          F{"SlideProbability", {}, "slideProbability", &R::SlideProbability, {}, "滑档概率：所有志愿均未录取（含退档）的模拟次数占比（0–1）"},
          F{"ExpectedEntry", {}, "expectedEntry", &R::ExpectedEntry, {}, "最可能被录取的志愿的顺序；没有志愿能录取时为 0"},
          F{"Landing", {}, "landing", record::Nest(&R::Landing), {}, "每个志愿的落点概率，按志愿顺序"},
          F{"Groups", {}, "groups", record::Nest(&R::Groups), {}, "按院校专业组填报时每个专业组的录取、调剂和退档概率，按志愿顺序；其他填报单位为 null", kNullable},
      }};
  // clang-format on
  return description;
}

}  // namespace modules::forms
