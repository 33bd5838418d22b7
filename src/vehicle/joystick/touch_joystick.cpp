/*
 * Turns presses and drags into a stick or steering value. The press, drag and release handlers
 * record where the finger is and whether the control is being dragged or is springing back; update
 * then moves the knob or ring each frame and publishes the result through SendMessageOnJoystick. A
 * release restarts timer, and once it passes smoothReverseTime, ReverseEnd restores the rest pose
 * and sends the last value. The handlers and update do nothing until start has found both children
 * and a non-zero radius.
 */
#include "vehicle/joystick/touch_joystick.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/input/input.h"
#include "platform/ui/ui_root.h"

using gw::Quat;
using gw::Transform;
using gw::Vec2;
using gw::Vec3;

GW_REGISTER_COMPONENT(TouchJoystick);
GW_REGISTER_COMPONENT(JoystickCamFix);

TouchJoystick* TouchJoystick::current = nullptr;

namespace {

// A listener list counts when it has a code listener or a bound method on a live behaviour.
template <class Event>
bool isValid(const Event& e) {
    // The total exceeds the bound-method list only when there are code listeners, so the bound
    // methods need no check then.
    if (e.size() > e.delegates.size()) return true;
    for (const gw::EventDelegate& d : e.delegates)
        if (d.target && !d.method.empty()) return true;
    return false;
}

}  // namespace

void TouchJoystick::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("background", background);
    v("center", center);
    v("radius", radius);
    v("isFloating", isFloating);
    v("isSteeringWheel", isSteeringWheel);
    v("constraint", constraint);
    v("smoothReverseTime", smoothReverseTime);
    v("isKeyboardForSteeringWheel", isKeyboardForSteeringWheel);
    v("axisSteeringWheel", axisSteeringWheel);
    v("onJoystick", onJoystick.delegates);
    v("onSteeringWheel", onSteeringWheel.delegates);
    v("scaleUIRoot", scaleUIRoot);
}

float TouchJoystick::rootScale() const {
    const gw::UIRoot* root = getComponentInParent<gw::UIRoot>();
    return root ? root->scale() : 1.f;
}

void TouchJoystick::onCreate() {
    // The radius was set under the root scale stored with it; keep the on-screen travel when the
    // root is scaled differently now.
    const float s = rootScale();
    if (s != scaleUIRoot) {
        // A radius of 0.5 stored under scale 0.002 becomes 1.0 under 0.004. A stored scale of zero
        // or less cannot be divided by, so the radius then stays as it is.
        if (scaleUIRoot > 0.f) radius *= s / scaleUIRoot;
        scaleUIRoot = s;
    }
}

void TouchJoystick::start() {
    scaleUIRoot = rootScale();
    // A reference set in the editor wins over the child lookup. Each early return below leaves
    // isChecked false, which keeps ready() false and the control inert.
    if (!background) background = transform().find("Background");
    if (!background) {
        gw::Log::warning("Child object 'Background' did not find.");
        return;
    }
    if (!center) center = transform().find("Center");
    if (!center) {
        gw::Log::warning("Child object 'Center' did not find.");
        return;
    }
    if (radius == 0.f) {
        gw::Log::warning("Radius is zero. Fix it!");
        return;
    }
    isChecked = true;
    if (isFloating) {
        setShown(background.get(), false);
        setShown(center.get(), false);
    } else if (isSteeringWheel) {
        // The wheel shows its deflection by turning the ring, so its knob stays hidden.
        setShown(center.get(), false);
    }
}

void TouchJoystick::onDestroy() {
    // The pointer is shared by all joysticks; left dangling, it would make each later OnJoystick
    // and OnSteeringWheel return early.
    if (current == this) current = nullptr;
}

bool TouchJoystick::ready() const { return isChecked && background && center && radius != 0.f; }

float TouchJoystick::blend() const {
    // Written as a negation so that NaN, like zero or a negative time, gives the full blend at
    // once. Otherwise 0.15 s into 0.3 s gives 0.5.
    if (!(smoothReverseTime > 0.f)) return 1.f;
    return gw::clamp01(timer / smoothReverseTime);
}

void TouchJoystick::setShown(Transform* t, bool on) {
    if (t) t->gameObject().setActive(on);
}

Vec3 TouchJoystick::lastTouchWorld() const { return gw::UICamera::lastWorldPosition(); }

bool TouchJoystick::receiveMessage(std::string_view name, const std::any& arg) {
    if (name == "OnPress") {
        // A payload of another type leaves the state alone, yet the message still counts as
        // handled.
        if (const bool* p = std::any_cast<bool>(&arg)) OnPress(*p);
        return true;
    }
    if (name == "OnDrag") {
        const Vec2* d = std::any_cast<Vec2>(&arg);
        OnDrag(d ? *d : Vec2(0));
        return true;
    }
    return Behaviour::receiveMessage(name, arg);
}

void TouchJoystick::OnPress(bool isPressed) {
    if (!ready()) return;
    if (isPressed) PointerDown(lastTouchWorld());
    else PointerUp(lastTouchWorld());
}

void TouchJoystick::OnDrag(Vec2) {
    if (!ready()) return;
    gw::UICamera* cam = getComponentInParent<gw::UICamera>();
    if (!cam) cam = gw::UICamera::main();
    // Only the finger position is stored here; the next update moves the knob, so several drags in
    // one frame cost one move.
    prevPos = cam ? cam->screenToWorld(gw::UICamera::lastTouchPosition()) : lastTouchWorld();
}

void TouchJoystick::PointerDown(Vec3 pos) {
    if (!ready()) return;
    Transform* ring = background.get();
    Transform* knob = center.get();
    if (isFloating) {
        startPos = pos;
        // With the ring placed under the finger, the offset starts at zero wherever the press
        // lands.
        ring->setPosition(pos);
        knob->setPosition(pos);
        setShown(ring, true);
        setShown(knob, true);
        prevPos = pos;
    }
    startPos = ring->position();
    if (isSteeringWheel) {
        // The spring-back and ReverseEnd return the ring to this rotation.
        startRot = ring->rotation();
        // A second press during a drag keeps the angles, so the half-turn check in
        // CalcPositionCenter still compares with the last finger angle.
        if (!isDrag) {
            angleRotateLast = 0;
            angleLast = 0;
        }
        knob->setPosition(ring->position());
        setShown(knob, false);
        prevPos = pos;
    } else {
        knob->setPosition(ring->position());
        // A stick starts from the ring's centre, not the finger, and so reads zero until the first
        // drag arrives.
        prevPos = startPos;
    }
    knobOffset_ = Vec3(0);
    isDrag = true;
    isReverse = false;
}

void TouchJoystick::PointerUp(Vec3) {
    if (!ready()) return;
    isDrag = false;
    isReverse = true;
    timer = 0;
    // Kept apart from knobOffset_, which CalcPositionCenter overwrites on each frame of the
    // spring-back.
    releaseOffset_ = knobOffset_;
}

void TouchJoystick::stepKeyboardAxis(float axis) {
    // The value moves by 3 per second, so full deflection takes a third of a second; one long
    // frame adds at most 1.
    const float step = std::min(3.f * gw::Time::deltaTime(), 1.f);
    axisLastValue = std::clamp(axisLastValue + (axis > 0.f ? step : -step), -1.f, 1.f);
}

void TouchJoystick::update() {
    if (!ready()) return;
    const float dt = gw::Time::deltaTime();
    const bool keyboardWheel = isSteeringWheel && isKeyboardForSteeringWheel;
    if (isDrag && !keyboardWheel) {
        timer += dt;
        CalcPositionCenter(prevPos);
    } else if (isDrag) {
        // A keyboard-following wheel turns only while its axis is held; a finger does not turn it.
        if (axisLastValue == 0.f) return;
        const float axis = gw::Input::getAxis(axisSteeringWheel);
        if (axis != 0.f) {
            stepKeyboardAxis(axis);
            // The axis value becomes a point around the ring that goes through the same path as a
            // finger. At full blend 0.25 gives a point 45 degrees right of up, a ring angle of 315
            // and a published value of 0.25 again.
            prevPos = background->position() + GetPosition(axisLastValue);
            timer += dt;
            CalcPositionCenter(prevPos);
        } else {
            axisLastValue = 0;
            prevPos = background->position() + GetPosition(0);
            PointerUp(prevPos);
        }
    } else if (isReverse) {
        timer += dt;
        if (timer > smoothReverseTime) ReverseEnd();
        else CalcPositionCenter(prevPos);
    } else if (keyboardWheel) {
        const float axis = gw::Input::getAxis(axisSteeringWheel);
        if (axis != 0.f) {
            stepKeyboardAxis(axis);
            PointerDown(background->position() + GetPosition(axisLastValue));
        }
    }
}

void TouchJoystick::CalcPositionCenter(Vec3 pos) {
    if (!ready()) return;
    Transform* ring = background.get();
    const float k = blend();
    Vec3 offset = (pos - startPos) * k;
    const float len = glm::length(offset);
    // Shortens the offset but keeps its direction: (6, 8) with radius 5 becomes (3, 4).
    if (len > radius && len > 0.f) offset *= radius / len;

    if (isSteeringWheel) {
        const Quat rot = ring->rotation();
        if (isReverse) {
            // The slerp starts from the present rotation each frame while k grows, so the return
            // speeds up; ReverseEnd then sets the exact rest rotation.
            const Quat q = gw::slerpClamped(rot, startRot, k);
            ring->setRotation(q);
            angleRotateLast = gw::quatToEuler(q).z;
        } else {
            // Passing y first puts zero at the top and makes clockwise positive: a finger straight
            // to the right gives 90.
            const float f = GetAngle(std::min(offset.y / radius, 1.f), std::min(offset.x / radius, 1.f));
            float g = FingerToRingAngle(f);
            // The previous finger angle: a jump of more than half a turn means the finger crossed the
            // bottom, and the wheel holds instead of flipping to the other end.
            if (std::abs(f - RingToSignedAngle(gw::wrapAngle360(angleLast))) > 180.f) g = angleLast;
            Vec3 e = gw::quatToEuler(rot);
            e.z = g;
            const Quat q = gw::slerpClamped(rot, gw::eulerToQuat(e), k);
            ring->setRotation(q);
            angleRotateLast = gw::quatToEuler(q).z;
            angleLast = g;
        }
    } else if (isReverse) {
        // Back to the centre from where the knob was let go, not from full deflection.
        offset = releaseOffset_ * (1.f - k);
    }
    // The constraint comes after the radius limit, so a full diagonal drag to (3, 4) of radius 5
    // publishes 0.6 when horizontal, not 1. For a wheel it affects only the hidden knob, as the
    // ring has already turned.
    if (constraint == Constraints::Horizontal) offset.y = 0;
    else if (constraint == Constraints::Vertical) offset.x = 0;

    center->setPosition(startPos + offset);
    knobOffset_ = offset;
    SendMessageOnJoystick(offset);
}

void TouchJoystick::SendMessageOnJoystick(Vec3 offset) {
    if (!ready()) return;
    if (!isSteeringWheel) {
        const Vec2 value(std::min(offset.x / radius, 1.f), std::min(offset.y / radius, 1.f));
        if (isValid(onJoystick)) OnJoystick(value.x, value.y);
        else gameObject().sendMessage("OnJoystick", value);
        return;
    }
    float z = angleRotateLast;
    // Euler angles can come back negative, while RingToSignedAngle expects [0, 360).
    if (z < 0.f) z += 360.f;
    // A ring angle of 270 is a quarter turn clockwise and gives 0.5; 90 gives -0.5.
    float value = RingToSignedAngle(z) / 180.f;
    // Rotations under about 0.18 degrees count as centred, which hides rounding left by the
    // quaternion conversion.
    if (value > -0.001f && value < 0.001f) value = 0.f;
    if (isValid(onSteeringWheel)) OnSteeringWheel(value);
    else gameObject().sendMessage("OnSteeringWheel", value);
}

void TouchJoystick::ReverseEnd() {
    if (!ready()) return;
    if (isFloating) {
        setShown(background.get(), false);
        setShown(center.get(), false);
    } else {
        center->setPosition(startPos);
    }
    if (isSteeringWheel) {
        background->setRotation(startRot);
        // Must precede the message below: a wheel's value comes from angleRotateLast, not from the
        // offset passed.
        angleRotateLast = gw::quatToEuler(startRot).z;
    }
    knobOffset_ = Vec3(0);
    SendMessageOnJoystick(Vec3(0));
    isReverse = false;
}

void TouchJoystick::OnJoystick(float x, float y) {
    // The guard is shared by all joysticks, so a value sent from inside a listener is dropped, not
    // queued.
    if (current) return;
    current = this;
    parameterDelta = Vec2(x, y);
    onJoystick(parameterDelta);
    current = nullptr;
}

void TouchJoystick::OnSteeringWheel(float delta) {
    if (current) return;
    current = this;
    parameterSteer = delta;
    onSteeringWheel(delta);
    current = nullptr;
}

float TouchJoystick::GetAngle(float a, float b) {
    if (a == 0.f && b == 0.f) return 0.f;
    const float deg = std::atan2(b, a) * gw::kRad2Deg;
    // atan2 gives -180 for a negative zero b with negative a; this folds it onto 180 so that
    // straight down has a single value.
    return deg <= -180.f ? deg + 360.f : deg;
}

Vec3 TouchJoystick::GetPosition(float i) {
    if (i == 0.f || i < -1.f || i > 1.f || std::isnan(i)) return Vec3(1, 0, 0);
    return Vec3(std::sin(i * gw::kPi), std::cos(i * gw::kPi), 0);
}

float TouchJoystick::FingerToRingAngle(float f) { return f <= 0.f ? -f : 360.f - f; }

float TouchJoystick::RingToSignedAngle(float z) { return z <= 180.f ? -z : 360.f - z; }

void JoystickCamFix::OnPress(bool) {}

bool JoystickCamFix::receiveMessage(std::string_view name, const std::any& arg) {
    if (name == "OnPress") {
        if (const bool* p = std::any_cast<bool>(&arg)) OnPress(*p);
        return true;
    }
    return Behaviour::receiveMessage(name, arg);
}
