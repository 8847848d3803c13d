#pragma once
// The states the score and form records store, as the columns hold them ("1", "2", ...). Code
// names a state by its enumerator; only Stored() knows the text the table keeps.
#include <string>
#include <string_view>

namespace modules::admissions {

// zq_user_score.state: a student's one active score, and the retired ones.
enum class ScoreState { Active, Retired };

// zq_volunteer.state: a form not in use, the one in use, one that was in use.
enum class FormState { NotInUse, InUse, History };

// zq_volunteer.create_type: made by hand or generated from the recommendations.
enum class FormOrigin { Manual, Generated };

constexpr std::string_view Stored(ScoreState state) {
  return state == ScoreState::Active ? "1" : "2";
}

constexpr std::string_view Stored(FormState state) {
  switch (state) {
    case FormState::NotInUse:
      return "0";
    case FormState::InUse:
      return "1";
    case FormState::History:
      break;
  }
  return "2";
}

constexpr std::string_view Stored(FormOrigin origin) {
  return origin == FormOrigin::Manual ? "1" : "2";
}

// The stored text as a bound value or a record member.
template <typename State>
std::string StoredText(State state) {
  return std::string(Stored(state));
}

}  // namespace modules::admissions
