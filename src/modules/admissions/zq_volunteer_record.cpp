/*
 * Maps one entry of an application form to its table row. VolunteerID ties the entry to its form,
 * and the codes identify the school and major chosen.
 */
#include "modules/admissions/zq_volunteer_record.hpp"

#include "common/column_lengths.hpp"

namespace modules::admissions {

// The first call creates the description and later calls share it, so the returned reference stays
// valid for the life of the program.
const record::Description<ZqVolunteerRecord>& ZqVolunteerRecord::Describe() {
  using R = ZqVolunteerRecord;
  using F = record::Field<R>;
  // Indexs defaults to 1, so positions count from one, while the struct member starts at 0. The
  // probability, converted score and Fctj default to zero; the ids, codes and batch have no
  // default.
  static const auto description = common::WithColumnLengths(record::Description<R>{
      "entity.ZqVolunteerRecord",
      TableName(),
      // clang-format off
      {
          F{"ID", "id", "id", &R::ID},
          F{"VolunteerID", "volunteer_id", "volunteerId", &R::VolunteerID, {}, "志愿单id"},
          F{"SchoolCode", "school_code", "schoolCode", &R::SchoolCode, {}, "学校编码"},
          F{"MajorCode", "major_code", "majorCode", &R::MajorCode, {}, "专业编码"},
          F{"EnrollmentCode", "enrollment_code", "enrollmentCode", &R::EnrollmentCode, {}, "招生代码"},
          F{"Indexs", "indexs", "indexs", &R::Indexs, std::int64_t{1}, "志愿顺序"},
          F{"CreateBy", "create_by", "createBy", &R::CreateBy, {}, "创建人"},
          F{"CreateTime", "create_time", "createTime", &R::CreateTime, {}, "创建日期"},
          F{"Batch", "batch", "batch", &R::Batch, {}, "录取批次"},
          F{"EnrollProbability", "enroll_probability", "enrollProbability", &R::EnrollProbability, double{0}, "录取概率"},
          F{"StudentConvertedScore", "student_converted_score", "studentConvertedScore", &R::StudentConvertedScore, double{0}, "折合分数"},
          F{"Fctj", "fctj", "fctj", &R::Fctj, std::int64_t{0}, "服从调剂"},
          F{"CalculationMajorID", "calculation_major_id", "calculationMajorId", &R::CalculationMajorID, {}, "专业折算id"},
      }});
  // clang-format on
  return description;
}

}  // namespace modules::admissions
