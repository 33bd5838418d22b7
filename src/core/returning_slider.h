#pragma once
// On a work slider: tells the drive controller whether a finger holds the slider, so that released
// sliders spring back to their centre.

#include "core/main_gameplay.h"
#include "platform/engine/game_object.h"

class ReturningSlider : public gw::Behaviour {
public:
    gw::Ref<MainGameplay> main;

    // The slider was pressed (true) or released (false).
    void OnPress(bool pressed);

    // The UI toolkit sends "OnPress" with a bool to the pressed object.
    bool receiveMessage(std::string_view name, const std::any& arg) override;
    void visit(gw::FieldVisitor& v) override;
};
