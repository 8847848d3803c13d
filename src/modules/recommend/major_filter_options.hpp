#pragma once
// The values a score's recommended majors hold for each list filter, with their counts.
#include <cstdint>
#include <string>
#include <vector>

#include "record/codec.hpp"
#include "record/description.hpp"

namespace modules::recommend {

// One value of a filter and how many majors carry it.
struct FilterValueCount {
  std::string Value;
  std::int64_t Count = 0;

  static const record::Description<FilterValueCount>& Describe();
};

// Each list ordered by count descending, then value.
struct MajorFilterOptions {
  std::vector<FilterValueCount> Province;
  std::vector<FilterValueCount> SchoolNature;
  std::vector<FilterValueCount> InstitutionType;
  std::vector<FilterValueCount> Batch;
  std::vector<FilterValueCount> MajorTypeChild;
  std::string Notice;  // empty (null) unless the score's province or category has no plan

  static const record::Description<MajorFilterOptions>& Describe();
};

}  // namespace modules::recommend
