/*
 * Registers the allowed values of the reason, band and model keys for one documented model. The
 * values come from the constants the code itself uses, so the documentation follows when those
 * lists change.
 */
#include "modules/recommend/probability_docs.hpp"

#include <string>
#include <vector>

#include "docs/models.hpp"
#include "modules/engine/probability_model.hpp"
#include "modules/engine/probability_reason.hpp"
#include "modules/recommend/recommend_params.hpp"

namespace modules::recommend {

void DescribeProbabilityKeys(std::string_view model,
                             std::initializer_list<std::string_view> extraReasons) {
  std::vector<std::string> reasons(std::begin(engine::reason::kAll),
                                   std::end(engine::reason::kAll));
  // The caller's own reasons go after the shared ones. Duplicates are not removed, so pass only
  // reasons the shared list lacks.
  reasons.insert(reasons.end(), extraReasons.begin(), extraReasons.end());
  std::vector<std::string> bands(std::begin(kBandWords), std::end(kBandWords));
  docs::SetPropertyEnum({std::string(model), "probabilityReason", std::move(reasons), true});
  docs::SetPropertyEnum({std::string(model), "band", std::move(bands), true});
  docs::SetPropertyEnum({std::string(model),
                         "probabilityModel",
                         {std::string(engine::model::kLine), std::string(engine::model::kRank)},
                         true});
}

}  // namespace modules::recommend
