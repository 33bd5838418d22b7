/*
 * Polls the drivetrain once per frame and drives the audio sources from it. Start and stop sounds
 * come from comparing the engine state with that of the previous frame, while the looped source
 * gets a new pitch and volume each frame the engine runs or cranks.
 */
#include "platform/vehicles/vehicle_sound_controller.h"

#include <algorithm>

#include "platform/audio/audio_source.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/drivetrain.h"

namespace gw {

GW_REGISTER_COMPONENT(VehicleSoundController);

void VehicleSoundController::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("engineSound", engineSound);
    v("startSound", startSound);
    v("stopSound", stopSound);
    v("playsounds", playsounds);
    v("volumeFactor", volumeFactor);
    v("idlePitch", idlePitch);
    v("maxPitch", maxPitch);
    v("idleVolume", idleVolume);
    v("fullVolume", fullVolume);
}

Drivetrain* VehicleSoundController::drivetrain() const { return getComponentInParent<Drivetrain>(); }

// Linear between idle and the rev limit: with the defaults, 3650 rpm is halfway and gives 1.5. At
// 0 rpm the fraction is about -0.14, giving roughly 0.6. Without a drivetrain, fixed revolution
// limits stand in.
float VehicleSoundController::pitchFor(float rpm) const {
    const Drivetrain* d = drivetrain();
    float idle = d ? d->idleRpm : 800.f, top = d ? d->maxRpm : 6500.f;
    float f = top > idle ? (rpm - idle) / (top - idle) : 0.f;
    // Below idle (cranking, stalling) the pitch keeps falling, but never to nothing.
    return std::max(0.1f, idlePitch + (maxPitch - idlePitch) * std::min(f, 1.f));
}

float VehicleSoundController::volumeFor(float rpm, float throttle) const {
    const Drivetrain* d = drivetrain();
    float idle = d ? d->idleRpm : 800.f, top = d ? d->maxRpm : 6500.f;
    float revs = top > idle ? std::clamp((rpm - idle) / (top - idle), 0.f, 1.f) : 0.f;
    float load = std::clamp(0.6f * std::clamp(throttle, 0.f, 1.f) + 0.4f * revs, 0.f, 1.f);
    return idleVolume + (fullVolume - idleVolume) * load;
}

void VehicleSoundController::lateUpdate() {
    Drivetrain* d = drivetrain();
    const bool on = d && d->engineOn();
    const bool turning = d && (d->engineOn() || d->cranking());
    // seen_ holds back the first frame with a drivetrain, so a vehicle that appears with its
    // engine running plays no start sound.
    if (seen_ && playsounds) {
        if (on && !wasOn_)
            if (AudioSource* s = startSound.get()) s->play();
        if (!on && wasOn_)
            if (AudioSource* s = stopSound.get()) s->play();
    }
    seen_ = d != nullptr;
    // Updated even while playsounds is off, so switching it on later does not play a start or stop
    // that happened in between.
    wasOn_ = on;

    AudioSource* engine = engineSound.get();
    if (!engine) return;
    // turning is true only with a drivetrain, which makes the uses of d below valid. It includes
    // cranking, so the loop is heard before the engine catches.
    if (playsounds && turning) {
        const CarController* car = getComponentInParent<CarController>();
        engine->loop = true;
        engine->pitch = pitchFor(d->rpm());
        engine->volume = std::max(0.f, volumeFor(d->rpm(), car ? car->throttle() : 0.f) * volumeFactor);
        if (!engine->isPlaying()) engine->play();
    } else if (engine->isPlaying()) {
        engine->stop();
    }
}

}  // namespace gw
