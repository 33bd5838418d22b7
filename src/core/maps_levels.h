#pragma once
// Which map a career level is played on.

#include "platform/engine/game_object.h"

class MapsLevels : public gw::Behaviour {
public:
    // Every career level lies on map 0 (the level buttons load map 0 as well).
    static int GetMap(int mode, int lvl);
};
