#pragma once
// The drive controller. Only the members that the heads-up panels and markers rely on are here so far;
// the drive logic (set-up, loop, result, control glue) is added with the drive set-up.

#include "platform/engine/game_object.h"

class MainGameplay : public gw::Behaviour {
public:
    // The controller of the running drive; empty when no "Gameplay" scene is up.
    static MainGameplay* Instance() { return _instance.get(); }

    // The drive is paused; read by traffic, cameras, the sliding panels and others.
    inline static bool paused = false;

    // No work slider is held: released sliders spring back to their centre.
    bool canreturn_slider = false;

    void onCreate() override;
    void visit(gw::FieldVisitor& v) override;

private:
    inline static gw::Ref<MainGameplay> _instance;
};
