#pragma once
// One exam province the admissions data hold, as GET /user/provinces lists it: what a student
// of that province can save a score for.
#include <string>
#include <vector>

#include "record/codec.hpp"
#include "record/description.hpp"

namespace modules::scores {

struct ProvinceVO {
  std::string Name;
  // The province's track system for the season ("文理", "3+1+2", "3+3").
  std::string TrackSystem;
  // The art categories (major_type) of its plans, in text order.
  std::vector<std::string> Categories;
  // The years its data cover, newest first: history, control lines and the plans' season.
  std::vector<std::string> Years;

  static const record::Description<ProvinceVO>& Describe();
};

using record::ToJson;
using record::WriteJson;

}  // namespace modules::scores
