#pragma once
// Engine sound of a vehicle: the looped engine source follows the Drivetrain's revolutions (pitch)
// and the throttle (volume); start and stop sounds play when the engine catches and when it stops.
// `playsounds` switches all of it off (a parked or paused vehicle), `volumeFactor` scales the volume
// (the interior view uses its own factor).

#include "platform/engine/game_object.h"

namespace gw {

class AudioSource;
class Drivetrain;
class CarController;

class VehicleSoundController : public Behaviour {
public:
    Ref<AudioSource> engineSound;  // looped while the engine runs
    Ref<AudioSource> startSound;   // optional
    Ref<AudioSource> stopSound;    // optional
    bool playsounds = true;
    float volumeFactor = 1.f;
    float idlePitch = 0.8f;        // pitch at idle ...
    float maxPitch = 2.2f;         // ... and at the rev limit
    float idleVolume = 0.35f;      // volume at idle with no throttle
    float fullVolume = 1.f;        // at full throttle and the rev limit

    void visit(FieldVisitor& v) override;
    void lateUpdate() override;

    // What the engine source is set to for a revolution count and throttle (before volumeFactor).
    float pitchFor(float rpm) const;
    float volumeFor(float rpm, float throttle) const;

private:
    Drivetrain* drivetrain() const;
    bool wasOn_ = false;
    bool seen_ = false;
};

}  // namespace gw
