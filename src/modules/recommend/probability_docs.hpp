#pragma once
// How the API description shows the keys that say what a probability is: probabilityReason takes
// the reason codes (or null), band the band words (or null), probabilityModel line or rank (or
// null). Every answer that carries them
// (list rows, explain, form entries) declares them through this.
#include <initializer_list>
#include <string_view>

namespace modules::recommend {

// `extraReasons` are codes this answer alone gives besides the stored ones.
void DescribeProbabilityKeys(std::string_view model,
                             std::initializer_list<std::string_view> extraReasons = {});

}  // namespace modules::recommend
