#pragma once
// How the API description shows the keys that say what a probability is: probabilityReason takes
// the reason codes (or null), band the band words (or null). Every answer that carries them
// (list rows, explain, form entries) declares them through this.
#include <string_view>

namespace modules::recommend {

void DescribeProbabilityKeys(std::string_view model);

}  // namespace modules::recommend
