/*
 * Gives a constant answer, so even an invalid mode or level is accepted.
 */
#include "core/maps_levels.h"

GW_REGISTER_COMPONENT(MapsLevels);

int MapsLevels::GetMap(int /*mode*/, int /*lvl*/) { return 0; }
