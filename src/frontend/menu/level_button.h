#pragma once
// A level button of the level selection. Its press (writing the choice into Level and loading the
// drive) comes with the menu work; for now it holds the map variant that the drive set-up reads.

#include "platform/engine/game_object.h"

class LevelButton : public gw::Behaviour {
public:
    // The map variant chosen by the last pressed level button; the drive switches it on.
    inline static int mapIndex = 0;

    int mode_id = 0;
    int map_id = 0;
    int level_id = 0;

    void visit(gw::FieldVisitor& v) override;
};
