/*
 * Turns the UI's press message into the drive controller's canreturn_slider flag, which goes false
 * on a press and true on release.
 */
#include "core/returning_slider.h"

#include "platform/engine/log.h"

GW_REGISTER_COMPONENT(ReturningSlider);

void ReturningSlider::OnPress(bool pressed) {
    if (!main) {
        gw::Log::warning("ReturningSlider: no drive controller set on '" + name() + "'.");
        return;
    }
    main->canreturn_slider = !pressed;
}

bool ReturningSlider::receiveMessage(std::string_view msg, const std::any& arg) {
    if (msg != "OnPress") return Behaviour::receiveMessage(msg, arg);
    // The pointer form of any_cast gives null unless arg holds exactly a bool, so another payload
    // returns false instead of throwing.
    if (const bool* pressed = std::any_cast<bool>(&arg)) {
        OnPress(*pressed);
        return true;
    }
    return false;
}

void ReturningSlider::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("main", main);
}
