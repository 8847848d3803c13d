/*
 * Instantiates the generic controller for the school major service and its resource.
 */
#include "modules/admissions/resource_controllers.hpp"

template class modules::admissions::GenericController<modules::admissions::ZqSchoolMajorService,
                                                      modules::admissions::kSchoolMajors>;
