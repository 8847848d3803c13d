#pragma once
// Everything that differs between the admissions resources, in one table. The routes, answers
// and SQL are the same generic code for all of them.
#include <span>
#include <string_view>

#include "modules/admissions/province_rule_check.hpp"

namespace modules::admissions {

enum class Family {
  Full,   // list as a page, single, create, replace, partial update, delete, batch create/delete
  Basic,  // list as {"items","total"}, single, create, replace, delete
};

struct Summaries {
  std::string_view list, single, create, update, remove;
  std::string_view batchCreate, batchDelete;  // full family only (empty for the basic one)
};

struct ResourceInfo {
  std::string_view basePath;  // under /api
  std::string_view tag;       // API documentation group
  Family family;
  Summaries summaries;
  // A resource over an optional table: what every route answers (503) while the database lacks
  // it, before any statement names the table; its service tells (TableAvailable()). Empty for
  // the tables the service always has.
  std::string_view missingTable{};
  // Examples of the refusals (400) of the service's own checks of what is written, documented on
  // the write routes; empty when the writes check text lengths only.
  std::span<const std::string_view> writeRefusals{};
  // Registers what the API model says beyond the record's description (values, bounds, an
  // example); may be null.
  void (*describeModel)() = nullptr;
};

// clang-format off
inline constexpr ResourceInfo kSchoolMajors{"/zq-school-majors", "院校专业", Family::Full,
    {"获取院校专业列表", "获取单个院校专业", "创建院校专业", "更新院校专业", "删除院校专业",
     "批量创建院校专业", "批量删除院校专业"}};
// The history rows: a year is four digits on every write.
inline constexpr std::string_view kYearRefusals[] = {"校验失败: year必须是四位数字的年份，如 2026"};
void DescribeHistoryEnrollModel();
inline constexpr ResourceInfo kHistoryEnrolls{"/zq-history-enrolls", "历年招生", Family::Full,
    {"获取历年招生列表", "获取单个历年招生记录", "创建历年招生记录", "更新历年招生记录", "删除历年招生记录",
     "批量创建历年招生记录", "批量删除历年招生记录"},
    {}, kYearRefusals, &DescribeHistoryEnrollModel};
inline constexpr ResourceInfo kCalculationMajors{"/zq-calculation-majors", "计算专业", Family::Full,
    {"获取计算专业列表", "获取单个计算专业", "创建计算专业", "更新计算专业", "删除计算专业",
     "批量创建计算专业", "批量删除计算专业"}};
inline constexpr ResourceInfo kUserScores{"/zq-user-scores", "用户分数", Family::Basic,
    {"获取用户分数列表", "获取单个用户分数", "创建用户分数", "更新用户分数", "删除用户分数", "", ""}};
inline constexpr ResourceInfo kVolunteers{"/zq-volunteers", "志愿", Family::Basic,
    {"获取志愿列表", "获取单个志愿", "创建志愿", "更新志愿", "删除志愿", "", ""}};
inline constexpr ResourceInfo kVolunteerRecords{"/zq-volunteer-records", "志愿明细", Family::Basic,
    {"获取志愿明细列表", "获取单个志愿明细", "创建志愿明细", "更新志愿明细", "删除志愿明细", "", ""}};
// clang-format on

// The province rules: an optional table (zq_province_rule), each write checked.
inline constexpr std::string_view kProvinceRuleRefusals[] = {
    "校验失败: trackSystem必须是文理、3+1+2或3+3",
    "校验失败: 北京 2026 美术类 的省份规则已存在(每个省份、年份、专业类别一条)",
};
void DescribeProvinceRuleModel();
// clang-format off
inline constexpr ResourceInfo kProvinceRules{"/zq-province-rules", "省份规则", Family::Full,
    {"获取省份规则列表", "获取单个省份规则", "创建省份规则", "更新省份规则", "删除省份规则",
     "批量创建省份规则", "批量删除省份规则"},
    kMissingRuleTable, kProvinceRuleRefusals, &DescribeProvinceRuleModel};
// clang-format on

inline constexpr std::string_view kUpdateFieldsSummary = "动态字段更新";

// The answer to a missing (or unreadable) single record.
constexpr std::string_view NotFoundMessage(Family family) {
  return family == Family::Full ? "未找到" : "未找到记录";
}

}  // namespace modules::admissions
