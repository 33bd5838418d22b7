#pragma once
// The loading scene between the menu and a drive: frees the assets nothing refers to any more and
// loads "Gameplay" when Level.loadGame is 1, else "MainMenu".

#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

class LoadGameplay : public gw::Behaviour {
public:
    std::shared_ptr<gw::AsyncOperation> async;  // the background load it started

    // Which scene the loader goes to now; empty when there is nowhere to go.
    static std::string NextScene();

    void start() override;
    // Loads a scene in the background and ends when it is loaded. Nothing calls it.
    gw::Routine LoadALevel(std::string name);
};
