#pragma once
// The on-screen thumbstick of the heads-up display (also usable as a rotary steering wheel), and the
// empty touch receiver JoystickCamFix.
//
// The joystick's object needs a touch area (a Widget with raycastTarget) and two children, the ring
// "Background" and the knob "Center". The UI routes "OnPress" (bool) and "OnDrag" (Vec2) to the object.
// While dragged and while springing back it publishes a value every frame: to its listener lists, or,
// when they are empty, as the named message "OnJoystick" (Vec2) or "OnSteeringWheel" (float) to its
// own object.

#include <any>
#include <string>
#include <string_view>

#include "platform/engine/game_object.h"
#include "platform/ui/ui_event.h"

class TouchJoystick : public gw::Behaviour {
public:
    enum class Constraints { None = 0, Horizontal = 1, Vertical = 2 };

    // ---- editor fields
    gw::Ref<gw::Transform> background;  // the ring; for a steering wheel the part that rotates
    gw::Ref<gw::Transform> center;      // the knob
    float radius = 1;                   // knob travel in world units (the UI root's scale)
    bool isFloating = true;             // shows up where the finger lands, hides when released
    bool isSteeringWheel = false;
    Constraints constraint = Constraints::None;
    float smoothReverseTime = 0.3f;     // ease-in after a press and spring-back after release
    bool isKeyboardForSteeringWheel = true;
    std::string axisSteeringWheel = "Horizontal";
    // Listeners get the value; they may also read `current` and its parameterDelta / parameterSteer.
    gw::UIEvent<gw::Vec2> onJoystick;
    gw::UIEvent<float> onSteeringWheel;
    float scaleUIRoot = 1;  // the UI root's scale that `radius` is measured in

    // ---- state
    // The joystick whose listeners are running (guards against re-entry); null otherwise.
    static TouchJoystick* current;
    gw::Vec2 parameterDelta{0, 0};
    float parameterSteer = 0;
    bool isChecked = false;
    gw::Vec3 startPos{0};
    gw::Quat startRot{1, 0, 0, 0};
    gw::Vec3 prevPos{0};
    float timer = 0;
    bool isDrag = false;
    bool isReverse = false;
    float angleRotateLast = 0;
    float angleLast = 0;
    float axisLastValue = 0;

    void visit(gw::FieldVisitor& v) override;
    void onCreate() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    // "OnPress" (bool) and "OnDrag" (Vec2) from the UI.
    bool receiveMessage(std::string_view name, const std::any& arg) override;

    // The UI's press handler: a press starts a drag at the last touch's world position, a release
    // starts the spring-back.
    void OnPress(bool isPressed);
    // The UI's drag handler: the finger's world position is taken from the last touch.
    void OnDrag(gw::Vec2 delta);

    void PointerDown(gw::Vec3 pos);
    void PointerUp(gw::Vec3 pos);
    void ReverseEnd();
    void CalcPositionCenter(gw::Vec3 pos);
    void SendMessageOnJoystick(gw::Vec3 offset);
    void OnJoystick(float x, float y);
    void OnSteeringWheel(float delta);

    // atan2(b, a) in degrees, in (-180, 180]; 0 for a = b = 0.
    static float GetAngle(float a, float b);
    // (sin(i pi), cos(i pi), 0) for i in [-1, 1] other than 0; (1, 0, 0) for 0 and outside.
    static gw::Vec3 GetPosition(float i);
    // Finger angle f (0 up, clockwise positive) to the ring's z angle: -f for f in [-180, 0],
    // 360 - f for f in (0, 180].
    static float FingerToRingAngle(float f);
    // Ring z angle in [0, 360) to a signed angle, clockwise positive: -z up to 180, 360 - z above.
    static float RingToSignedAngle(float z);

private:
    bool ready() const;
    float blend() const;  // clamp(timer / smoothReverseTime, 0, 1)
    void setShown(gw::Transform* t, bool on);
    void stepKeyboardAxis(float axis);
    gw::Vec3 lastTouchWorld() const;
    float rootScale() const;

    // The knob's offset from startPos after the last update, and at the last release: the spring-back
    // runs from where the knob was let go.
    gw::Vec3 knobOffset_{0};
    gw::Vec3 releaseOffset_{0};
};

// A touch area whose press does nothing: a touch on it is consumed without effect (so it reaches
// neither the controls nor the camera below it).
class JoystickCamFix : public gw::Behaviour {
public:
    void OnPress(bool isPressed);
    bool receiveMessage(std::string_view name, const std::any& arg) override;
};
