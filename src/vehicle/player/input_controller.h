#pragma once
// The in-drive button handler. The buttons' press and release handlers (one boolean per button kind)
// come with the in-drive buttons work; for now it holds the process-wide held flags that the touch
// cameras read and the drive set-up clears.

#include "platform/engine/game_object.h"

class InputController : public gw::Behaviour {
public:
    inline static bool menuPressed = false;
    inline static bool gasPressed = false;
    inline static bool brakePressed = false;
    inline static bool leftPressed = false;
    inline static bool rightPressed = false;
    inline static bool sWheelPressed = false;
    inline static bool gearPressed = false;
    inline static bool blinkerPressed = false;
    inline static bool clutchPressed = false;
    inline static bool cruisePressed = false;
    inline static bool noturnPressed = false;
    inline static bool restrictPressed = false;
    inline static bool slider_gas_Pressed = false;
    inline static bool slider_brake_Pressed = false;
    inline static bool slider_clutch_Pressed = false;
    inline static bool pause_center_view = false;

    // A finger is on a driving control (restrictPressed and pause_center_view do not count).
    static bool CheckSomethingPressed();
    // Clears every held flag except clutchPressed.
    static void RestartPressed();

    void visit(gw::FieldVisitor& v) override;
};
