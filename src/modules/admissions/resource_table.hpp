#pragma once
// Everything that differs between the six admissions resources, in one table. The routes,
// answers and SQL are the same generic code for all of them.
#include <string_view>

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
};

// clang-format off
inline constexpr ResourceInfo kSchoolMajors{"/zq-school-majors", "院校专业", Family::Full,
    {"获取院校专业列表", "获取单个院校专业", "创建院校专业", "更新院校专业", "删除院校专业",
     "批量创建院校专业", "批量删除院校专业"}};
inline constexpr ResourceInfo kHistoryEnrolls{"/zq-history-enrolls", "历年招生", Family::Full,
    {"获取历年招生列表", "获取单个历年招生记录", "创建历年招生记录", "更新历年招生记录", "删除历年招生记录",
     "批量创建历年招生记录", "批量删除历年招生记录"}};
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

inline constexpr std::string_view kUpdateFieldsSummary = "动态字段更新";

// The answer to a missing (or unreadable) single record.
constexpr std::string_view NotFoundMessage(Family family) {
  return family == Family::Full ? "未找到" : "未找到记录";
}

}  // namespace modules::admissions
