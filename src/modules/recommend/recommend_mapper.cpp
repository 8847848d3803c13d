// The recommended-major query: total, band counts and one page of a score's calculation rows,
// read by two statements (the counts in one scan, then the page).
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "db/records.hpp"
#include "modules/admissions/record_states.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "modules/engine/exam_province.hpp"
#include "modules/engine/probability_model.hpp"
#include "modules/engine/probability_pass.hpp"
#include "modules/engine/school_child_choice.hpp"
#include "modules/recommend/band_count_cache.hpp"
#include "modules/recommend/probability_band.hpp"
#include "modules/recommend/query_cost_time.hpp"
#include "modules/recommend/recommend_mapper.hpp"
#include "modules/recommend/recommend_params.hpp"

namespace modules::recommend {

namespace {

using Clock = std::chrono::steady_clock;

// The four band counts, bounded as the list's bands are.
const std::string& BandItems() {
  static const std::string items = fmt::format(
      "SUM(CASE WHEN cm.enroll_probability < {0} THEN 1 ELSE 0 END) AS hard, "
      "SUM(CASE WHEN cm.enroll_probability >= {0} AND cm.enroll_probability < {1} THEN 1 ELSE 0 "
      "END) AS risky, "
      "SUM(CASE WHEN cm.enroll_probability >= {1} AND cm.enroll_probability < {2} THEN 1 ELSE 0 "
      "END) AS stable, "
      "SUM(CASE WHEN cm.enroll_probability >= {2} THEN 1 ELSE 0 END) AS safe",
      kRiskyFrom, kStableFrom, kSafeFrom);
  return items;
}

// The labels are what UserMajorDTO reads; items it does not read are selected all the same.
constexpr std::string_view kListItems =
    "cm.id, s.school_name, s.school_icon, cm.state, cm.school_code, cm.major_code, "
    "cm.major_name, cm.enrollment_code, cm.tuition, cm.detail as majorDetail, cm.category, "
    "cm.batch, cm.private_student_converted_score as privateStudentScore, "
    "cm.student_old_converted_score as studentScore, cm.student_converted_score, "
    "cm.enroll_probability, cm.rules_enroll_probability_sx, cm.rules_enroll_probability, "
    "cm.probability_operator, cm.major_type, cm.major_type_child, cm.plan_num, "
    "cm.main_subjects, cm.limitation, cm.other_score_limitation, s.province as province, "
    "s.school_nature as schoolNature, s.institution_type as institutionType, "
    "cm.private_rules_enroll_probability as ruleUsed, "
    "cm.private_probability_operator as operatorUsed";

// The optional column of why a probability is not known.
constexpr std::string_view kReasonColumn = "probability_reason";
// A stored reason: the row's probability is not an assessment.
constexpr std::string_view kReasonGiven = "cm.probability_reason <> ''";

// One school-child row per code, the one candidate selection kept, so every calculation row
// is listed once. Looked up per row: a page reads ten rows through the score's index.
std::string ListJoins() {
  return engine::JoinChosenSchoolChildPerRow("cm.school_code") +
         " LEFT JOIN zq_school s ON s.id = sc.school_id";
}

// The default order (probability, descending): best chances first, NULL probabilities last (MariaDB
// and MySQL sort NULL below every number, so DESC alone puts them at the end), then school and
// major so that pages are stable. Written without an "IS NULL" term so that the index (score_id,
// enroll_probability DESC, school_code, major_code) delivers the rows of one score already in this
// order, without a sort; cm.id, the implicit tail of that index, settles rows that agree on all
// three.
constexpr std::string_view kListOrder =
    " ORDER BY cm.enroll_probability DESC, cm.school_code, cm.major_code, cm.enrollment_code, "
    "cm.id";

// Any other order: the key in the asked direction, ties by school code, then major code, then
// enrolment code (cm.id keeps pages stable when all agree).
std::string OrderClause(const RecommendQuery& query) {
  const bool ascending = query.IsAscending();
  if (query.Sort == SortKey::Probability && !ascending) return std::string(kListOrder);
  const std::string_view direction = ascending ? " ASC" : " DESC";
  constexpr std::string_view kTies = ", cm.school_code, cm.major_code, cm.enrollment_code, cm.id";
  switch (query.Sort) {
    case SortKey::Probability:
      return fmt::format(" ORDER BY cm.enroll_probability{}{}", direction, kTies);
    case SortKey::PlanNum:
      return fmt::format(" ORDER BY cm.plan_num{}{}", direction, kTies);
    case SortKey::SchoolCode:
      break;
  }
  return fmt::format(" ORDER BY cm.school_code{}, cm.major_code, cm.enrollment_code, cm.id",
                     direction);
}

// A major name or a school name containing the keyword. EXISTS keeps one row per calculation
// row however many school-child rows share its school code.
constexpr std::string_view kKeywordCondition =
    " AND (cm.major_name LIKE ? ESCAPE '\\\\' OR EXISTS (SELECT 1 FROM zq_school_child sc2"
    " JOIN zq_school s2 ON s2.id = sc2.school_id WHERE sc2.school_code = cm.school_code"
    " AND s2.school_name LIKE ? ESCAPE '\\\\'))";

// The score is its owner's active one (the page's proof for a score read from the cache).
constexpr std::string_view kActiveScoreCondition =
    " AND EXISTS (SELECT 1 FROM zq_user_score us WHERE us.id = cm.score_id AND us.create_by = ?"
    " AND us.state = ?)";

// The batch asked for, "批" removed from both sides (the value comes without it).
constexpr std::string_view kBatchCondition = " AND REPLACE(cm.batch, '批', '') = ?";

constexpr int kDefaultSize = 10;
constexpr int kMaxSize = 100;

// The WHERE clause of all three statements and its bound values, built side by side.
struct WhereClause {
  std::string sql;
  db::Args args;
};

WhereClause BuildWhere(const RecommendQuery& query) {
  WhereClause w{" WHERE 1=1 AND cm.state > 0 ", {}};
  if (!query.ScoreID.empty()) {
    w.sql += " AND cm.score_id = ?";
    w.args.emplace_back(query.ScoreID);
  }
  if (!query.Keyword.empty()) {
    const std::string pattern = LikeContainsPattern(query.Keyword);
    w.sql += kKeywordCondition;
    w.args.emplace_back(pattern);
    w.args.emplace_back(pattern);
  }
  if (!query.Batch.empty()) {
    w.sql += kBatchCondition;
    w.args.emplace_back(WithoutBatchWord(query.Batch));
  }
  // The school facts are those of the row's chosen school (alias s, joined when NarrowsBySchool).
  const auto anyOf = [&w](std::string_view column, const std::vector<std::string>& values) {
    if (values.empty()) return;
    w.sql += fmt::format(" AND {} IN ?", column);
    w.args.emplace_back(values);
  };
  anyOf("s.province", query.Provinces);
  anyOf("s.school_nature", query.SchoolNatures);
  anyOf("s.institution_type", query.InstitutionTypes);
  anyOf("cm.major_type_child", query.MajorTypeChildren);
  return w;
}

// Narrows the page (never the counts) to one probability band, or to the rows whose probability
// is not known: every row of a category without a model, else the rows with a stored reason
// (none where the table has no reason column).
std::string BandFilter(const std::string& probability, bool categoryWithoutModel, bool hasReasons) {
  if (probability == kUnknownBandWord) {
    if (categoryWithoutModel) return {};
    return hasReasons ? " AND " + std::string(kReasonGiven) : " AND 1=0";
  }
  if (probability == BandWord(Band::Safe))
    return fmt::format(" AND (cm.enroll_probability >= {})", kSafeFrom);
  if (probability == BandWord(Band::Stable))
    return fmt::format(" AND (cm.enroll_probability >= {} and cm.enroll_probability < {})",
                       kStableFrom, kSafeFrom);
  if (probability == BandWord(Band::Risky))
    return fmt::format(" AND (cm.enroll_probability >= {} and cm.enroll_probability < {})",
                       kRiskyFrom, kStableFrom);
  if (probability == BandWord(Band::Hard))
    return fmt::format(" AND cm.enroll_probability < {}", kRiskyFrom);
  return {};
}

// Page at least 1, size 10 when below 1 and at most 100; no window for every row.
std::string PageClause(const RecommendQuery& query) {
  if (query.AllRows) return {};
  const int page = query.Page;
  const int size = query.Size;
  const std::int64_t p = std::max(page, 1);
  const std::int64_t s = size < 1 ? kDefaultSize : std::min(size, kMaxSize);
  return fmt::format(" LIMIT {} OFFSET {}", s, (p - 1) * s);
}

base::Result<std::int64_t> ReadTotal(const base::Result<db::ResultSet>& rows) {
  if (!rows) return rows.error();
  std::int64_t total = 0;
  if (rows->rows.empty() || rows->rows.front().empty() || !rows->rows.front().front()) return total;
  const std::string& text = *rows->rows.front().front();
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), total);
  if (ec != std::errc() || end != text.data() + text.size())
    return base::Fail("读取列 COUNT(cm.id) 失败: 无法转换 \"" + text + "\"");
  return total;
}

base::Result<recommend::ProbabilityCountDTO> ReadBands(const base::Result<db::ResultSet>& rows) {
  if (!rows) return rows.error();
  auto counts = db::ReadRecords<recommend::ProbabilityCountDTO>(*rows);  // a NULL sum reads as 0
  if (!counts) return counts.error();
  return counts->empty() ? recommend::ProbabilityCountDTO{} : counts->front();
}

base::Result<std::vector<recommend::UserMajorDTO>> ReadMajors(
    const base::Result<db::ResultSet>& rows) {
  if (!rows) return rows.error();
  return db::ReadRecords<recommend::UserMajorDTO>(*rows);
}

// The key under which the query's counts are kept, or none when they depend on more than the
// score's own calculation rows (school facts, school names) and must be read every time.
// Each part is written with its length first, so no text a client sends can make two
// different queries share a key.
std::optional<std::string> CountCacheKey(const RecommendQuery& query) {
  if (query.ScoreID.empty() || !query.Keyword.empty() || query.NarrowsBySchool()) return {};
  std::string key;
  const auto append = [&key](const std::string& part) {
    key += std::to_string(part.size());
    key += ':';
    key += part;
  };
  append(query.CalculationTableName);
  append(query.ScoreID);
  append(query.Batch);
  for (const auto& child : query.MajorTypeChildren) append(child);
  return CountCacheDigest(key);
}

}  // namespace

base::Result<recommend::RecommendMajorPage> RecommendMapper::FindPage(
    const RecommendQuery& query) const {
  const std::string& tableName = query.CalculationTableName;
  if (tableName.empty()) return base::Fail("CalculationTableName is empty");

  const WhereClause where = BuildWhere(query);
  const std::string from = " FROM " + db::QuoteIdentifier(tableName) + " cm";
  // The counts read the school only when a school fact narrows them: one chosen row per code
  // keeps them equal to the rows listed.
  const std::string countFrom = query.NarrowsBySchool() ? from + ListJoins() : from;
  // The total and the band counts in one scan: COUNT first (ReadTotal reads the first column),
  // the bands by their labels.
  const bool hasReasons = db_->hasColumn(tableName, kReasonColumn);
  const bool withoutModel = engine::IsProbabilityExemptCategory(query.ProfessionalCategory);
  const std::string unknownItem =
      withoutModel ? ", COUNT(cm.id) AS unknown"
      : hasReasons ? fmt::format(", SUM(CASE WHEN {} THEN 1 ELSE 0 END) AS unknown", kReasonGiven)
                   : std::string();
  const std::string countSql =
      "SELECT COUNT(cm.id) AS total, " + BandItems() + unknownItem + countFrom + where.sql;
  std::string listSql =
      "SELECT " + std::string(kListItems) + (hasReasons ? ", cm.probability_reason" : "") +
      std::string(engine::model::SelectItem(*db_, tableName)) + from + ListJoins() + where.sql +
      BandFilter(query.Probability, withoutModel, hasReasons);
  db::Args listArgs = where.args;
  if (!query.ActiveScoreOf.empty()) {
    listSql += kActiveScoreCondition;
    listArgs.emplace_back(query.ActiveScoreOf);
    listArgs.emplace_back(admissions::StoredText(admissions::ScoreState::Active));
  }
  listSql += OrderClause(query) + PageClause(query);
  const std::optional<std::string> countKey = CountCacheKey(query);
  std::optional<BandCounts> counts = countKey ? counts_->Find(*countKey) : std::nullopt;

  // The statements run one after the other on the request's own worker thread: a request
  // holds at most one pooled connection and starts no thread of its own, so the worker pool
  // alone bounds the list's load on the database.
  QueryCostTime cost;
  const auto timed = [this](const std::string& sql, const db::Args& args,
                            QueryCostTime::Duration& spent) {
    const auto start = Clock::now();
    auto rows = db_->query(sql, args);
    spent = std::chrono::duration_cast<QueryCostTime::Duration>(Clock::now() - start);
    return rows;
  };
  const auto start = Clock::now();
  QueryCostTime::Duration countSpent{};
  QueryCostTime::Duration listSpent{};
  if (!counts) {
    const auto countRows = timed(countSql, where.args, countSpent);
    auto total = ReadTotal(countRows);
    if (!total) return total.error().wrap("failed to query total count");
    auto bands = ReadBands(countRows);
    if (!bands) return bands.error().wrap("failed to query probability count");
    counts = BandCounts{*total, *bands};
    if (countKey) counts_->Put(*countKey, *counts);
  }
  const auto listRows = timed(listSql, listArgs, listSpent);
  cost.SetCountCost(countSpent);
  cost.SetProbCountCost(countSpent);
  cost.SetQueryCost(listSpent);
  cost.SetTotalCost(std::chrono::duration_cast<QueryCostTime::Duration>(Clock::now() - start));

  // Written like the log's console lines: an unwritable standard output costs the lines, never
  // the answer (fmt::print would throw).
  const std::string report = cost.Report();
  std::fwrite(report.data(), 1, report.size(), stdout);
  std::fflush(stdout);

  auto majors = ReadMajors(listRows);
  if (!majors) return majors.error().wrap("failed to query recommend major list");
  return recommend::RecommendMajorPage{std::move(*majors), counts->Total, counts->Bands, {}};
}

base::Result<bool> RecommendMapper::HasPlansOf(const std::string& professionalCategory,
                                               const std::string& examProvince) const {
  std::string sql = "SELECT 1 FROM zq_school_major WHERE major_type = ?";
  db::Args args{professionalCategory};
  engine::AppendExamProvinceCondition(*db_, admissions::ZqSchoolMajor::TableName(), "",
                                      examProvince, sql, args);
  auto rows = db_->query(sql + " LIMIT 1", args);
  if (!rows) return rows.error();
  return !rows->rows.empty();
}

base::Result<bool> RecommendMapper::ProvinceHasPlans(const std::string& examProvince) const {
  const auto table = admissions::ZqSchoolMajor::TableName();
  if (!engine::ReadsByExamProvince(*db_, table)) return true;
  std::string sql = "SELECT 1 FROM zq_school_major WHERE 1=1";
  db::Args args;
  engine::AppendExamProvinceCondition(*db_, table, "", examProvince, sql, args);
  auto rows = db_->query(sql + " LIMIT 1", args);
  if (!rows) return rows.error();
  return !rows->rows.empty();
}

base::Result<recommend::MajorFilterOptions> RecommendMapper::FindFilterOptions(
    const std::string& scoreID, const std::string& tableName) const {
  if (tableName.empty()) return base::Fail("CalculationTableName is empty");
  // One grouped select per filter, joined by UNION ALL: every selected item is the group's
  // column, an aggregate or a constant.
  const std::string from = " FROM " + db::QuoteIdentifier(tableName) + " cm" + ListJoins() +
                           " WHERE cm.state > 0 AND cm.score_id = ?";
  // A batch is counted under one of its texts, all its spellings with and without "批" together,
  // as the list matches them.
  const struct {
    std::string_view name;
    std::string_view column;
    std::string_view group;
  } facets[] = {{"province", "s.province", "s.province"},
                {"schoolNature", "s.school_nature", "s.school_nature"},
                {"institutionType", "s.institution_type", "s.institution_type"},
                {"batch", "MIN(cm.batch)", "REPLACE(cm.batch, '批', '')"},
                {"majorTypeChild", "cm.major_type_child", "cm.major_type_child"}};
  std::string sql;
  db::Args args;
  for (const auto& f : facets) {
    if (!sql.empty()) sql += " UNION ALL ";
    sql += fmt::format(
        "SELECT '{0}' AS facet, {1} AS facet_value, COUNT(cm.id) AS facet_count{2}"
        " AND {3} IS NOT NULL AND {3} <> '' GROUP BY {3}",
        f.name, f.column, from, f.group);
    args.emplace_back(scoreID);
  }
  auto rows = db_->query(sql, args);
  if (!rows) return rows.error().wrap("failed to query filter options");

  recommend::MajorFilterOptions options;
  const auto listOf =
      [&options](std::string_view facet) -> std::vector<recommend::FilterValueCount>* {
    if (facet == "province") return &options.Province;
    if (facet == "schoolNature") return &options.SchoolNature;
    if (facet == "institutionType") return &options.InstitutionType;
    if (facet == "batch") return &options.Batch;
    if (facet == "majorTypeChild") return &options.MajorTypeChild;
    return nullptr;
  };
  for (const auto& row : rows->rows) {
    if (row.size() != 3 || !row[0] || !row[1] || !row[2]) continue;
    auto* list = listOf(*row[0]);
    if (list == nullptr) continue;
    std::int64_t count = 0;
    (void)std::from_chars(row[2]->data(), row[2]->data() + row[2]->size(), count);
    list->push_back({*row[1], count});
  }
  for (auto* list : {&options.Province, &options.SchoolNature, &options.InstitutionType,
                     &options.Batch, &options.MajorTypeChild}) {
    std::sort(list->begin(), list->end(), [](const auto& a, const auto& b) {
      return a.Count != b.Count ? a.Count > b.Count : a.Value < b.Value;
    });
  }
  return options;
}

}  // namespace modules::recommend
