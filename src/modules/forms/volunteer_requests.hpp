#pragma once
// What a student sends to build an application form: its entries, a manual form or a
// replacement, and the request to generate one from the recommendations.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "record/codec.hpp"
#include "record/description.hpp"

namespace modules::forms {

// One chosen major, named by its codes; the enrollment code tells apart two plans of one pair.
struct VolunteerEntryRequest {
  std::string SchoolCode;
  std::string MajorCode;
  std::string EnrollmentCode;
  std::int64_t Fctj = 0;  // accepts reassignment: 0 or 1

  static const record::Description<VolunteerEntryRequest>& Describe();
};

// A manual form, or the change of one: an empty name keeps the name, absent entries keep the
// entries (an empty list clears them).
struct SaveVolunteerRequest {
  std::string VolunteerName;
  std::optional<std::vector<VolunteerEntryRequest>> Entries;

  static const record::Description<SaveVolunteerRequest>& Describe();
};

// Majors asked for per band; a key left out keeps its default.
struct BandCounts {
  std::int64_t Risky = 3;
  std::int64_t Stable = 5;
  std::int64_t Safe = 2;

  static const record::Description<BandCounts>& Describe();
};

// The recommended list's filters, written as its query string writes them (comma: any of).
struct VolunteerFilters {
  std::string Keyword;
  std::string Batch;
  std::string Province;
  std::string SchoolNature;
  std::string InstitutionType;
  std::string MajorTypeChild;

  static const record::Description<VolunteerFilters>& Describe();
};

struct GenerateVolunteerRequest {
  std::string VolunteerName;
  BandCounts Counts;
  VolunteerFilters Filters;

  static const record::Description<GenerateVolunteerRequest>& Describe();
};

}  // namespace modules::forms
