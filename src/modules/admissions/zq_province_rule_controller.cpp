/*
 * Instantiates the generic controller for the province rule service and its kProvinceRules
 * resource.
 */
#include "modules/admissions/resource_controllers.hpp"

template class modules::admissions::GenericController<modules::admissions::ZqProvinceRuleService,
                                                      modules::admissions::kProvinceRules>;
