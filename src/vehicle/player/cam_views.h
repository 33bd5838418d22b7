#pragma once
// The three drive views that move the main camera after all per-frame updates: the exterior orbit
// (turned by a finger, a game controller or the right mouse button, zoomed by a pinch or the wheel),
// the interior view from the driver's seat, and the fixed view that copies a point's pose (also used
// by the minimap camera). None of them moves while the drive is paused.

#include "platform/engine/game_object.h"

class MainGameplay;

// The wanted-distance offsets by speed (km/h) of the two moving views.
float ExteriorSpeedOffset(float kmh);
float InteriorSpeedOffset(float kmh);

class CamTouchExt : public gw::Behaviour {
public:
    gw::Ref<gw::Transform> target;  // orbit centre
    gw::Ref<MainGameplay> main;
    float distance = 10.f;  // wanted distance
    float xSpeed = 5.f, ySpeed = 2.5f;
    float yMinLimit = -20.f, yMaxLimit = 80.f;
    float distMinLimit = 5.f, distMaxLimit = 50.f;
    float height_adjustment = 20.f;
    float shake = 0.f;  // remaining shake time, seconds
    bool trailer_attached = false;
    // Degrees per pixel of mouse motion with the right button held (the desktop's free look).
    float mouseSpeed = 0.3f;

    // Brings an angle into [min, max] by whole turns; outside even then, the nearer limit. Ends for any
    // angle (a non-finite one gives min).
    static float ClampAngle(float angle, float min, float max);
    static gw::Vec3 GetDir(const gw::Vec3& from, const gw::Vec3& to);

    // The distance the view aims at this frame for a speed and brake value (time running).
    float WantedDistance(float kmh, float brake) const;
    float orbitDampingNow() const { return orbitDamping; }
    float distDampingNow() const { return distDamping; }
    float currentDistance() const { return dist; }
    float yaw() const { return x; }
    float pitch() const { return y; }
    void setOrbit(float yawDeg, float pitchDeg) {
        x = yawDeg;
        y = pitchDeg;
    }

    void onEnable() override;
    void update() override;
    void lateUpdate() override;
    void visit(gw::FieldVisitor& v) override;

private:
    float orbitDamping = 2.f, distDamping = 4.f;
    float x = 0.f, y = 0.f;
    float dist = 0.f;
    bool init_dist_set = false;
    float initialAngle = 0.f;
    float shakeAmount = 0.2f;
    float decreaseFactor = 1.f;
    float last_update_damping = 0.f;
    bool damping_settled = false;
};

class CamTouchInt : public gw::Behaviour {
public:
    gw::Ref<gw::Transform> target;    // the seat anchor
    gw::Ref<gw::Transform> t_helper;  // offset point beside the seat anchor
    gw::Ref<MainGameplay> main;
    float distance = 0.f;  // how far behind the seat anchor the camera sits
    float mouseSpeed = 0.3f;

    // One turn added or taken away when beyond a full turn, then clamped to [min, max].
    static float ClampAngle(float angle, float min, float max);
    // Keeps one offset point beside the present target: made on first use, moved to the target's
    // parent afterwards.
    void ResetTHelper();
    float WantedDistance(float kmh, float brake) const;
    float yaw() const { return x; }
    float pitch() const { return y; }

    void onEnable() override;
    void onDestroy() override;
    void lateUpdate() override;
    void visit(gw::FieldVisitor& v) override;

private:
    float x = 0.f, y = 0.f;
    float distDamping = 2.f;
    float dist = 0.f;
    float yMinLimit = -8.f, yMaxLimit = 20.f;
    float rotating_with_touch = -1000.f;
};

class CamFixed : public gw::Behaviour {
public:
    gw::Ref<gw::Transform> target;

    void lateUpdate() override;
    void visit(gw::FieldVisitor& v) override;
};
