/*
 * Places the camera for three views. The exterior view collects input in update, then limits it,
 * eases the distance and sets the pose in lateUpdate; the interior view does all of this in
 * lateUpdate, and the fixed view copies its target's pose. Both moving views take speed and brake
 * from the driven vehicle's adapter and ease dist toward a wanted distance. Without a target, or
 * while paused, lateUpdate leaves the camera where it is.
 */
#include "vehicle/player/cam_views.h"

#include <algorithm>
#include <cmath>

#include "core/main_gameplay.h"
#include "platform/engine/engine.h"
#include "platform/engine/math.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"
#include "platform/input/input.h"
#include "vehicle/player/input_controller.h"
#include "vehicle/player/vehicle.h"
#include "vehicle/player/vehicle_controller.h"

GW_REGISTER_COMPONENT(CamTouchExt);
GW_REGISTER_COMPONENT(CamTouchInt);
GW_REGISTER_COMPONENT(CamFixed);

namespace {

// A non-finite easing factor counts as 1, so the view jumps to its goal instead of taking on a
// NaN.
float Clamp01(float f) { return std::isfinite(f) ? std::clamp(f, 0.f, 1.f) : 1.f; }

// The adapter of the vehicle being driven, or nullptr.
const VehicleController* DrivenAdapter(const MainGameplay* m) {
    if (!m) return nullptr;
    const int i = m->currVehicle;
    // An index out of range or an empty slot is answered with nullptr; the views then use speed 0
    // and brake 0.
    if (i < 0 || i >= static_cast<int>(m->vehicles.size()) || !m->vehicles[i]) return nullptr;
    return m->vehicles[i]->vehicleController.get();
}

bool DoubleTap() {
    for (const gw::Touch& t : gw::Input::touches())
        if (t.tapCount == 2) return true;
    return false;
}

// Speed bands shared by both moving views: below 3, 3 up to 10, 10 up to 25, 25 up to 40, 40 and above.
float Band(float kmh, const float (&offsets)[5]) {
    // The negated test sends NaN to the lowest band as well. Exactly 3 already belongs to the
    // second.
    if (!(kmh >= 3.f)) return offsets[0];
    if (kmh < 10.f) return offsets[1];
    if (kmh < 25.f) return offsets[2];
    if (kmh < 40.f) return offsets[3];
    return offsets[4];
}

}  // namespace

float ExteriorSpeedOffset(float kmh) {
    static constexpr float k[5] = {0.f, 0.4f, 0.5f, 0.52f, 0.53f};
    return Band(kmh, k);
}

float InteriorSpeedOffset(float kmh) {
    static constexpr float k[5] = {0.f, 0.03f, 0.04f, 0.05f, 0.06f};
    return Band(kmh, k);
}

// ---------------------------------------------------------------- exterior

float CamTouchExt::ClampAngle(float angle, float min, float max) {
    if (!std::isfinite(angle) || !std::isfinite(min) || !std::isfinite(max)) return std::isfinite(min) ? min : 0.f;
    // Raises max by whole turns until it is not below min: 350 to 10 becomes 350 to 370.
    if (max < min) max += 360.f * std::ceil((min - max) / 360.f);
    if (angle > max) {
        const float d = std::fmod(angle - max, 360.f);
        // Lands on the highest equivalent angle not above max: 730 with max 360 gives 10. The
        // outer fmod turns a full 360 into 0, so an exact multiple ends on max itself.
        angle = max - std::fmod(360.f - d, 360.f);
    }
    if (angle < min) {
        const float d = std::fmod(min - angle, 360.f);
        // The mirror case gives the lowest equivalent angle not below min: -30 with min 0 becomes
        // 330.
        angle = min + std::fmod(360.f - d, 360.f);
    }
    if (angle <= max && angle >= min) return angle;
    // No equivalent angle fits, so the nearer limit is chosen by the distance from the middle of
    // the range. For -20 to 80 the middle is 30: 100 lies 70 past it and gives 80, while 250 lies
    // 220 past it and gives -20.
    return angle - (max + min) / 2.f < 180.f ? max : min;
}

gw::Vec3 CamTouchExt::GetDir(const gw::Vec3& from, const gw::Vec3& to) {
    const gw::Vec3 d = to - from;
    const float len = glm::length(d);
    // Points that practically coincide have no direction; zero is returned instead of dividing by
    // a tiny length.
    return len > 1e-6f ? d / len : gw::Vec3(0);
}

float CamTouchExt::WantedDistance(float kmh, float brake) const {
    // Braking by more than half while moving drops the speed offset and pulls the camera slightly
    // closer than the plain distance.
    if (brake > 0.5f && kmh > 1.f) return distance - 0.1f;
    return distance + ExteriorSpeedOffset(kmh);
}

void CamTouchExt::onEnable() {
    // Snap into place for the first second.
    orbitDamping = 100.f;
    // Multiplied by a frame time of 10 ms or more, 100 reaches the clamp at 1, so the easing
    // becomes a jump.
    distDamping = 100.f;
    damping_settled = false;
    last_update_damping = gw::Time::time();
    const gw::Vec3 e = transform().eulerAngles();
    x = e.y;
    // Euler angles can report a slight upward pitch as 350; wrapped, it counts as -10 before the
    // height is added.
    y = gw::wrapAngle180(e.x) + height_adjustment;
}

void CamTouchExt::update() {
    if (!enabled()) return;
    const bool held = InputController::CheckSomethingPressed();
    if (gw::Input::touchCount() == 1 && !held && InputController::restrictPressed) {
        const gw::Touch t = gw::Input::getTouch(0);
        if (t.phase == gw::TouchPhase::Moved) {
            x += t.deltaPosition.x * xSpeed;
            y -= t.deltaPosition.y * ySpeed;
        }
    }
    if (gw::Input::touchCount() == 2 && !held) {
        const gw::Touch a = gw::Input::getTouch(0), b = gw::Input::getTouch(1);
        if (a.phase == gw::TouchPhase::Moved && b.phase == gw::TouchPhase::Moved) {
            const float now = glm::length(a.position - b.position);
            // The earlier finger spacing is rebuilt from the deltas. Spreading from 180 to 200
            // pixels changes distance by -2, which moves the camera closer.
            const float before = glm::length((a.position - a.deltaPosition) - (b.position - b.deltaPosition));
            distance += (now - before) * -0.1f;
        }
    }
    if (MainGameplay::controller_connected) {
        x += gw::Input::getAxis("CamX") * xSpeed;
        y -= gw::Input::getAxis("CamY") * ySpeed;
    }
    // The desktop's free look: the right mouse button turns, the wheel zooms.
    if (gw::Input::getMouseButton(1)) {
        x += gw::Input::getAxisRaw("Mouse X") * 10.f * mouseSpeed;
        y -= gw::Input::getAxisRaw("Mouse Y") * 10.f * mouseSpeed;
    }
    // This can leave the limits for a moment; lateUpdate clamps distance before using it.
    distance -= gw::Input::mouseScrollDelta().y;
}

void CamTouchExt::lateUpdate() {
    if (!target || MainGameplay::paused) return;
    gw::Transform& tt = *target;
    const gw::Vec3 te = tt.eulerAngles();

    y = ClampAngle(y, yMinLimit, yMaxLimit);
    if (DoubleTap()) {
        x = 0.f;
        y = gw::wrapAngle180(te.x) + height_adjustment;
    }
    // Yaw wraps instead of stopping: 370 becomes 10 and -30 becomes 330.
    x = ClampAngle(x, 0.f, 360.f);
    // std::clamp lets NaN through, and since dist builds on its own last value, a NaN would never
    // leave it.
    if (std::isfinite(distance)) distance = std::clamp(distance, distMinLimit, distMaxLimit);
    else distance = distMinLimit;

    const VehicleController* vc = DrivenAdapter(main.get());
    const float kmh = vc ? vc->vehicleSpeed_Km : 0.f;
    const float brake = vc ? vc->brakeValue : 0.f;
    const float dt = gw::Time::deltaTime();
    // With time stopped the frame time is zero and would freeze the easing, so the damping is then
    // used without it and the view can still be turned and zoomed.
    const bool stopped = gw::Time::timeScale() == 0.f;
    const float wanted = stopped ? distance : WantedDistance(kmh, brake);
    // The first frame takes the wanted distance directly; easing from the initial 0 would start
    // inside the target.
    if (!init_dist_set) {
        dist = wanted;
        init_dist_set = true;
    }
    // With damping 1 and a 20 ms frame, 2 percent of the remaining gap closes per frame.
    dist += (wanted - dist) * Clamp01(stopped ? distDamping * 0.5f : distDamping * dt);

    // Pitch and yaw are added to the target's own angles, so the orbit turns with the target.
    const gw::Quat goal = gw::eulerToQuat({y + te.x, x + te.y - initialAngle, 0.f});
    const float f = Clamp01(stopped ? orbitDamping : orbitDamping * dt);
    const gw::Quat rot = gw::slerpClamped(transform().rotation(), goal, f);
    transform().setRotation(rot);

    // The position uses the eased rotation, not the goal, so the camera keeps facing the target at
    // dist while it catches up. Shake is added afterwards and moves the position only.
    gw::Vec3 pos = tt.position() + rot * gw::Vec3(0, 0, -dist);
    if (shake > 0.f) {
        pos += gw::Random::insideUnitSphere() * shakeAmount;
        shake -= dt * decreaseFactor;
    }
    transform().setPosition(pos);

    // One second after enabling, the snap gives way to soft following. The flag makes this happen
    // once per enable.
    if (!damping_settled && gw::Time::time() - last_update_damping > 1.f) {
        orbitDamping = 2.f;
        distDamping = 1.f;
        damping_settled = true;
    }
}

void CamTouchExt::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("target", target);
    v("distance", distance);
    v("xSpeed", xSpeed);
    v("ySpeed", ySpeed);
    v("yMinLimit", yMinLimit);
    v("yMaxLimit", yMaxLimit);
    v("distMinLimit", distMinLimit);
    v("distMaxLimit", distMaxLimit);
    v("height_adjustment", height_adjustment);
    v("shake", shake);
    v("mouseSpeed", mouseSpeed);
}

// ---------------------------------------------------------------- interior

float CamTouchInt::ClampAngle(float angle, float min, float max) {
    // A non-finite angle would otherwise survive in x or y, which carry over between frames.
    if (!std::isfinite(angle)) angle = 0.f;
    if (angle < -360.f) angle += 360.f;
    if (angle > 360.f) angle -= 360.f;
    return std::clamp(angle, min, max);
}

float CamTouchInt::WantedDistance(float kmh, float brake) const {
    if (brake > 0.5f && kmh > 1.f) return distance;
    return distance + InteriorSpeedOffset(kmh);
}

void CamTouchInt::ResetTHelper() {
    // The helper shares the target's parent, so the target's local position can be used for it
    // unchanged in lateUpdate.
    gw::Transform* parent = target ? target->parent() : nullptr;
    if (!t_helper) {
        gw::GameObject* h = gameObject().engine().createObject("t_helper", parent);
        t_helper = &h->transform();
    } else if (t_helper->parent() != parent) {
        t_helper->setParent(parent, false);
    }
}

void CamTouchInt::onEnable() {
    // Only the pitch is levelled; the yaw from the last use is kept.
    y = 0.f;
    ResetTHelper();
}

void CamTouchInt::onDestroy() {
    // The helper hangs under another object, so it needs its own removal, unless its parent's
    // destruction has already begun.
    if (t_helper && !t_helper->gameObject().destroying()) gameObject().engine().destroy(&t_helper->gameObject());
}

void CamTouchInt::lateUpdate() {
    if (!target || MainGameplay::paused) return;
    if (!t_helper) ResetTHelper();
    const float now = gw::Time::time();
    const float dt = gw::Time::deltaTime();

    if (DoubleTap()) x = y = 0.f;
    if (gw::Input::touchCount() >= 1 && !InputController::CheckSomethingPressed() && InputController::restrictPressed) {
        const gw::Touch t = gw::Input::getTouch(0);
        if (t.phase == gw::TouchPhase::Moved) {
            x += t.deltaPosition.x * 0.5f;
            y -= t.deltaPosition.y * 0.5f;
            rotating_with_touch = now;
        }
    }
    if (MainGameplay::controller_connected) {
        x += gw::Input::getAxis("CamX");
        y -= gw::Input::getAxis("CamY");
    }
    if (gw::Input::getMouseButton(1)) {
        x += gw::Input::getAxisRaw("Mouse X") * 10.f * mouseSpeed;
        y -= gw::Input::getAxisRaw("Mouse Y") * 10.f * mouseSpeed;
        rotating_with_touch = now;
    }
    // The driver can look 35 degrees to one side and 40 to the other; the limits apply after all
    // input sources have been added.
    x = ClampAngle(x, -35.f, 40.f);
    y = ClampAngle(y, yMinLimit, yMaxLimit);

    const VehicleController* vc = DrivenAdapter(main.get());
    const float wanted = WantedDistance(vc ? vc->vehicleSpeed_Km : 0.f, vc ? vc->brakeValue : 0.f);
    dist += (wanted - dist) * Clamp01(distDamping * dt);

    const gw::Vec3 te = target->eulerAngles();
    const gw::Vec3 goal{y + te.x, x + te.y, te.z};
    // For 1.5 s after a touch or mouse turn the view eases toward its goal; after that it follows
    // exactly, without lag. The initial -1000 makes it follow exactly from the start.
    if (now - rotating_with_touch > 1.5f) {
        transform().setLocalEulerAngles(goal);
    } else {
        const gw::Vec3 cur = transform().localEulerAngles();
        const float f = Clamp01(2.f * dt);
        // lerpAngle takes the short way across the 0/360 seam. Roll is not eased, so the view
        // tilts with the seat at once.
        transform().setLocalEulerAngles({gw::lerpAngle(cur.x, goal.x, f), gw::lerpAngle(cur.y, goal.y, f), te.z});
    }

    gw::Vec3 p = target->localPosition();
    p.z -= dist;
    t_helper->setLocalPosition(p);
    // Reading the helper's world position applies the parent's transform to the local offset, so
    // the camera stays behind the seat however the vehicle is turned.
    transform().setPosition(t_helper->position());
}

void CamTouchInt::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    // t_helper is left out because ResetTHelper makes it at run time.
    v("target", target);
    v("distance", distance);
    v("mouseSpeed", mouseSpeed);
}

// ---------------------------------------------------------------- fixed

void CamFixed::lateUpdate() {
    if (!target || MainGameplay::paused) return;
    transform().setRotation(target->rotation());
    transform().setPosition(target->position());
}

void CamFixed::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("target", target);
}
