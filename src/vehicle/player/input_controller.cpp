/*
 * Combines and clears held flags that are static, so every InputController shares one set.
 */
#include "vehicle/player/input_controller.h"

GW_REGISTER_COMPONENT(InputController);

bool InputController::CheckSomethingPressed() {
    return menuPressed || gasPressed || brakePressed || leftPressed || rightPressed || sWheelPressed ||
           gearPressed || blinkerPressed || clutchPressed || cruisePressed || noturnPressed ||
           slider_gas_Pressed || slider_brake_Pressed || slider_clutch_Pressed;
}

// restrictPressed and pause_center_view are reset too, though CheckSomethingPressed ignores them.
void InputController::RestartPressed() {
    menuPressed = gasPressed = brakePressed = leftPressed = rightPressed = sWheelPressed = false;
    gearPressed = blinkerPressed = cruisePressed = noturnPressed = restrictPressed = false;
    slider_gas_Pressed = slider_brake_Pressed = slider_clutch_Pressed = pause_center_view = false;
}

// Static flags are not handed to the visitor; the base fields are.
void InputController::visit(gw::FieldVisitor& v) { Behaviour::visit(v); }
