/*
 * Runs a drivable vehicle: its lamps and signals, trailer hitch, cruise control, trigger zones and
 * crashes. Methods such as TurnSignals, Hazards and CruiseControl set state flags, and lateUpdate
 * turns those flags into blinking lamps and a held speed each frame while watching the brake, gear
 * and roll angle. Several lamp methods also drive the attached trailer's lamps and, in
 * multiplayer, report changes through SendStats. The trailer reference must be set before
 * AttachTrailer, and DetachTrailer clears it last. The trigger and collision callbacks pass events
 * to the gameplay object, the other object and the camera.
 */
#include "vehicle/player/vehicle.h"

#include <algorithm>
#include <cmath>

#include "core/fly_panel.h"
#include "core/level.h"
#include "core/main_gameplay.h"
#include "core/map_level.h"
#include "core/point.h"
#include "machines/cargo/flat_bed_trailer.h"
#include "machines/cargo/trailer.h"
#include "multiplayer/hub/gameplay_gpgs.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/particle_system.h"
#include "platform/ui/widget.h"
#include "platform/vehicles/drivetrain.h"
#include "platform/vehicles/mesh_damage.h"
#include "traffic/minimap.h"
#include "vehicle/lights/vehicle_light.h"
#include "vehicle/player/camera_controller.h"
#include "vehicle/player/vehicle_controller.h"

GW_REGISTER_COMPONENT(Vehicle);

namespace {

void Play(const gw::Ref<gw::AudioSource>& s) {
    if (s) s->play();
}
void Stop(const gw::Ref<gw::AudioSource>& s) {
    if (s) s->stop();
}
void Tint(const gw::Ref<gw::Sprite>& s, const gw::Color& c) {
    if (s) s->color = c;
}

}  // namespace

// ---------------------------------------------------------------- creation

void Vehicle::onCreate() {
    if (!soundController) soundController = getComponent<gw::VehicleSoundController>();
    if (!vehicleController) vehicleController = getComponent<VehicleController>();
    if (!rigidbody) rigidbody = getComponent<gw::Rigidbody>();
    // The list is rebuilt from the components present, so Repair reaches each one once, and the
    // limits below replace any the scene set.
    damage_scripts.clear();
    for (gw::MeshDamage* d : getComponents<gw::MeshDamage>()) {
        d->hardness = 1.f;
        d->deformRadius = 0.2f;
        d->maxVertexMovement = 0.2f;
        damage_scripts.emplace_back(d);
    }
}

void Vehicle::onEnable() {
    // Start-up runs on the first enable alone; a later enable leaves lamps, signals and the
    // odometer position as they were.
    if (enabledOnce_) return;
    enabledOnce_ = true;
    SwitchMirrors(false);
    Blinkers(0, false);
    Headlights(0);
    RearLights(false);
    StopLights(false);
    if (smoke_system) smoke_system->stop();
    if (smoke_system2) smoke_system2->stop();
    if (projection_light)
        if (auto* p = projection_light->getComponent<gw::Projector>()) p->setIgnoredLayers({8, 12, 16, 19});
    if (driver_anim) {
        // Scrubbed by the steering value, never played.
        if (gw::AnimationState* s = driver_anim->state("steering")) {
            // Playing makes the state active, and speed 0 keeps it from advancing. lateUpdate then
            // sets the pose: steering -1 gives time 1, 0 gives 0.5 and 1 gives 0.
            driver_anim->play("steering");
            s->speed = 0.f;
            s->enabled = true;
            s->weight = 1.f;
        }
    }
    if (sound_reverse) sound_reverse->volume = 0.05f;
    // Starts the crash timer as if a hit had just happened, so onCollisionEnter ignores contacts
    // within kCrashInterval of the first enable.
    last_update_crash = gw::Time::time();
    prevPosition = transform().position();
    if (RearCamL && RearCamR) {
        RearCamL->clearFlags = gw::CameraClearFlags::Skybox;
        RearCamR->clearFlags = gw::CameraClearFlags::Skybox;
    }
    if (flatbed_trailer) flatbed_trailer->vehicle = this;
}

// ---------------------------------------------------------------- lights and signals

void Vehicle::SwitchLamps(const std::vector<gw::Ref<VehicleLight>>& lamps, bool on) {
    for (const auto& l : lamps)
        if (l) l->TurnLight(on);
}

// Each caller below fills one argument and passes -50 for the other four; outside multiplayer the
// call does nothing.
void Vehicle::SendStats(int horn, int blinkers, int headlights, int stoplights, int rearlights) {
    if (Level::multiplayer != 1) return;
    MainGameplay* m = main.get();
    if (!m || !m->multiplayer_gpgs) return;
    m->multiplayer_gpgs->SendVehicleStats(horn, blinkers, headlights, stoplights, rearlights);
}

// Sets lamps and dashboard icon for this instant; lateUpdate calls it each frame with the blink
// state while a turn signal is on. Only dir 0 touches leftBlinkers and rightBlinkers, and it
// switches both sides off whatever the second argument says.
void Vehicle::Blinkers(int dir, bool on) {
    MainGameplay* m = main.get();
    Trailer* t = trailer.get();
    if (dir == -1) {
        SwitchLamps(blinkers_left, on);
        if (t) SwitchLamps(t->blinkers_left, on);
        if (m) Tint(m->blink_left, on ? m->color_green : m->color_white);
    } else if (dir == 1) {
        SwitchLamps(blinkers_right, on);
        if (t) SwitchLamps(t->blinkers_right, on);
        if (m) Tint(m->blink_right, on ? m->color_green : m->color_white);
    } else if (dir == 0) {
        SwitchLamps(blinkers_left, false);
        SwitchLamps(blinkers_right, false);
        if (t) {
            SwitchLamps(t->blinkers_left, false);
            SwitchLamps(t->blinkers_right, false);
        }
        if (m) {
            Tint(m->blink_left, m->color_white);
            Tint(m->blink_right, m->color_white);
        }
        leftBlinkers = rightBlinkers = false;
    }
}

// Phases 0, 1 and 2 are off, low and high. Going from 1 to 2 adds the high beam while the low beam
// and the trailer's pozitii_spate stay lit, since phase 0 is the one that switches them off.
void Vehicle::Headlights(int phase) {
    gw::Projector* proj = projection_light ? projection_light->getComponent<gw::Projector>() : nullptr;
    auto aimBeam = [&](float pitch, float farClip) {
        projection_light->setActive(true);
        gw::Vec3 e = projection_light->transform().localEulerAngles();
        projection_light->transform().setLocalEulerAngles({pitch, e.y, e.z});
        if (proj) proj->farClipPlane = farClip;
    };
    Trailer* t = trailer.get();
    if (phase == 2) {
        if (projection_light) aimBeam(5.f, 50.f);
        lights_state = true;
        SwitchLamps(high_beam, true);
    } else if (phase == 1) {
        if (projection_light) aimBeam(10.f, 15.f);
        lights_state = true;
        SwitchLamps(low_beam, true);
        if (t) SwitchLamps(t->pozitii_spate, true);
    } else if (phase == 0) {
        if (projection_light) projection_light->setActive(false);
        lights_state = false;
        SwitchLamps(low_beam, false);
        SwitchLamps(high_beam, false);
        if (t) SwitchLamps(t->pozitii_spate, false);
    }
    headlight_phase = phase;
    SendStats(-50, -50, phase, -50, -50);
}

void Vehicle::RearLights(bool on) {
    rearlights = on;
    SwitchLamps(rear_lights, on);
    if (Trailer* t = trailer.get()) SwitchLamps(t->rear_lights, on);
    if (category != 0) {
        if (on) Play(sound_reverse);
        else Stop(sound_reverse);
    }
    SendStats(-50, -50, -50, -50, on ? 1 : 0);
}

void Vehicle::StopLights(bool on) {
    brakelights = on;
    SwitchLamps(stops, on);
    if (Trailer* t = trailer.get()) SwitchLamps(t->stops, on);
    SendStats(-50, -50, -50, on ? 1 : 0, -50);
}

// Sets the lamps of both sides and the icon without touching the hazards flag; lateUpdate calls it
// with each blink state, and with false while no signal is on.
void Vehicle::HazardLights(bool on) {
    SwitchLamps(blinkers_left, on);
    SwitchLamps(blinkers_right, on);
    if (Trailer* t = trailer.get()) {
        SwitchLamps(t->blinkers_left, on);
        SwitchLamps(t->blinkers_right, on);
    }
    if (MainGameplay* m = main.get()) Tint(m->hazards, on ? m->color_red : m->color_white);
}

void Vehicle::Hazards() {
    // Hazards and TurnSignals call each other to cancel the other's signal. Each clears the
    // other's flags before setting its own, so the two methods do not leave hazards and a turn
    // flag set together, and that is what ends the recursion.
    if (leftBlinkers || rightBlinkers) TurnSignals(0);
    hazards = !hazards;
    if (hazards) Play(sound_blink);
    else Stop(sound_blink);
    // 10 and 20 stand for hazards on and off, apart from the -1, 0 and 1 that TurnSignals sends in
    // the same argument. TurnSignals(1) with hazards on thus sends 20, then 1.
    SendStats(-50, hazards ? 10 : 20, -50, -50, -50);
}

void Vehicle::TurnSignals(int dir) {
    if (hazards) {
        Hazards();
        if (MainGameplay* m = main.get()) Tint(m->hazards, m->color_white);
    }
    if (dir == -1) {
        // lateUpdate blinks only the chosen side, so the other must be switched off here or it
        // could stay lit.
        Blinkers(1, false);
        leftBlinkers = true;
        rightBlinkers = false;
        y_blink_angles = transform().eulerAngles().y;
    } else if (dir == 1) {
        Blinkers(-1, false);
        leftBlinkers = false;
        rightBlinkers = true;
        y_blink_angles = transform().eulerAngles().y;
    } else {
        Blinkers(0, false);
        leftBlinkers = rightBlinkers = false;
    }
    if (leftBlinkers || rightBlinkers) Play(sound_blink);
    else Stop(sound_blink);
    SendStats(-50, dir, -50, -50, -50);
}

void Vehicle::Horn(bool on) {
    if (on) Play(sound_horn);
    else Stop(sound_horn);
    SendStats(on ? 1 : 0, -50, -50, -50, -50);
}

void Vehicle::Handbrake() {
    handbrake = !handbrake;
    MainGameplay* m = main.get();
    if (handbrake) {
        Play(sound_handbrake_on);
        if (vehicleController) vehicleController->handbrakeValue = 1.f;
        // Cruise must go, or lateUpdate would keep restoring the speed against the brake.
        CruiseControl(false);
    } else {
        Play(sound_handbrake_off);
        if (vehicleController) vehicleController->handbrakeValue = 0.f;
    }
    if (m) m->RefreshHandbrakeIcons();
}

int Vehicle::HeadlightSwitch() {
    Headlights((headlight_phase + 1) % 3);
    return headlight_phase;
}

void Vehicle::CruiseControl(bool on) {
    if (!on) {
        cruiseControl = false;
        cruise_speed = 0.f;
        return;
    }
    MainGameplay* m = main.get();
    if (!m || !m->engine_on || !vehicleController || vehicleController->vehicleSpeed <= 10.f) return;
    cruiseControl = true;
    // Taken from the body's velocity, not vehicleSpeed, because lateUpdate scales that same
    // velocity to this value.
    cruise_speed = rigidbody ? glm::length(rigidbody->velocity()) : 0.f;
}

void Vehicle::SwitchMirrors(bool on) {
    if (!RearCamL || !RearCamR) return;
    RearCamL->setEnabled(on);
    RearCamR->setEnabled(on);
}

void Vehicle::WiperSwitch() {
    if (!wipers) return;
    wipers->wipering = (wipers->wipering + 1) % 3;
    wipers->returned_wipers = false;
}

void Vehicle::SwitchAction() {
    // Id 6 works its flatbed and leaves action alone; other vehicles flip action between 0 and 1.
    if (id == 6) {
        if (flatbed_trailer) flatbed_trailer->OpenClose();
        return;
    }
    action = (action + 1) % 2;
}

// ---------------------------------------------------------------- trailer, repair, hold still

void Vehicle::AttachTrailer() {
    if (!trailer) {
        gw::Log::warning("Vehicle '" + gameObject().name() + "': no trailer to attach.");
        return;
    }
    // The trailer is moved before the joint is made, so the two bodies are joined in their hitched
    // position.
    if (trailer_attach) trailer->transform().setPosition(trailer_attach->transform().position());
    else gw::Log::warning("Vehicle '" + gameObject().name() + "': no trailer_attach point; the trailer stays where it is.");
    trailer->vehicle = this;
    // Destroyed at once, before the new joint is added, so a second attach does not leave two
    // joints on the body.
    if (trailer_joint) gameObject().engine().destroyImmediate(trailer_joint.get());
    // By type name: the joint's Bullet internals stay inside the physics module.
    auto* joint = dynamic_cast<gw::CharacterJoint*>(gameObject().addComponent(std::string("CharacterJoint")));
    if (!joint) {
        gw::Log::error("Vehicle '" + gameObject().name() + "': the trailer hitch could not be made.");
        return;
    }
    // localPosition is measured from the parent of trailer_attach, so it matches the vehicle's own
    // space when the point is its direct child.
    joint->anchor = trailer_attach ? trailer_attach->transform().localPosition() : gw::Vec3(0);
    joint->axis = {1, 0, 0};
    joint->autoConfigureConnectedAnchor = true;
    joint->swingAxis = {0, 1, 0};
    joint->connectedBody = trailer->rigidbody;
    joint->swing1Limit.limit = kHitchSwing1;
    joint->swing2Limit.limit = kHitchSwing2;
    joint->highTwistLimit.limit = kHitchTwist;
    joint->lowTwistLimit.limit = -kHitchTwist;
    trailer_joint = joint;
    // Headlights sets these lamps only when called, so a trailer hitched with the lights already
    // on has to catch up here.
    if (headlight_phase > 0) SwitchLamps(trailer->pozitii_spate, true);
}

void Vehicle::DetachTrailer() {
    if (!trailer) return;
    if (trailer->rigidbody) trailer->rigidbody->constraints = gw::RigidbodyConstraints::FreezeAll;
    if (MainGameplay* m = main.get())
        if (CameraController* cc = m->cameraController()) cc->ZoomTrailer(false);
    SwitchLamps(trailer->pozitii_spate, false);
    if (trailer_joint) gameObject().engine().destroyImmediate(trailer_joint.get());
    trailer_joint.reset();
    trailer.reset();
}

void Vehicle::Repair() {
    if (vehicleController)
        if (gw::Drivetrain* d = vehicleController->drivetrain()) d->restorePower();
    // The list was gathered in onCreate, so a MeshDamage added afterwards is not covered.
    for (auto& d : damage_scripts)
        if (d) d->repair(100.f);
    if (trailer) trailer->Repair();
}

void Vehicle::StopMe() {
    if (stopMeRunning_) return;  // one hold at a time, so the drag it saved is the body's own
    startRoutine(HoldStill());
}

gw::Routine Vehicle::HoldStill() {
    // The vehicle held is the first in the gameplay list, which need not be this one;
    // stopMeRunning_ belongs to the vehicle whose StopMe was called.
    MainGameplay* m = main.get();
    if (!m || m->vehicles.empty() || !m->vehicles[0]) co_return;
    gw::Ref<Vehicle> first = m->vehicles[0];
    gw::Rigidbody* rb = first->rigidbody.get();
    if (!rb) co_return;
    stopMeRunning_ = true;
    const float drag = rb->drag;
    rb->isKinematic = true;
    rb->setVelocity(gw::Vec3(0));
    rb->drag = 0.f;
    if (first->vehicleController) first->vehicleController->gas = 0.f;
    co_await gw::seconds(1.f);
    // Cleared before the test below, so a vehicle that has gone during the wait does not block
    // later calls.
    stopMeRunning_ = false;
    if (!first || !first->rigidbody) co_return;
    first->rigidbody->isKinematic = false;
    first->rigidbody->drag = drag;  // the hold's drag of 0 would otherwise stay for the rest of the drive
}

// Gives the signed shortest turn from first to second, within -180 to 180. From 350 to 10 the
// difference -340 becomes 20; from 0 to 730, fmod first cuts 730 to 10. A non-finite difference
// yields 0.
float Vehicle::calculateDifferenceBetweenAngles(float first, float second) {
    float d = second - first;
    if (!std::isfinite(d)) return 0.f;
    d = std::fmod(d, 360.f);
    if (d < -180.f) d += 360.f;
    else if (d > 180.f) d -= 360.f;
    return d;
}

// Wrapping comes first because an angle may arrive in the range 0 to 360: a slight lean of 350
// counts as -10, so 10 is compared with kRollLimit.
bool Vehicle::RolledOver(float zAngle) {
    if (!std::isfinite(zAngle)) return false;
    return std::fabs(gw::wrapAngle180(zAngle)) > kRollLimit;
}

// ---------------------------------------------------------------- each frame

void Vehicle::lateUpdate() {
    const float now = gw::Time::time();
    MainGameplay* m = main.get();
    VehicleController* vc = vehicleController.get();
    gw::Drivetrain* dt = vc ? vc->drivetrain() : nullptr;

    // 1. Roll test.
    rotation = transform().eulerAngles().z;
    // The test repeats each frame while the vehicle lies over, so GameFailed guards against
    // failing the mission again.
    if (RolledOver(rotation))
        if (MainGameplay* inst = MainGameplay::Instance(); inst && !inst->GameFailed) inst->MissionFailed();

    // 2. Driver animation.
    if (Level::GetDeviceRange() > 0 && driver_anim && vc)
        if (gw::AnimationState* s = driver_anim->state("steering")) s->setNormalizedTime(0.5f - 0.5f * vc->steering());

    // 3. Brake lights.
    if (vc) {
        // brakelights holds the last state, so the lamps, the network message and the end of
        // cruise happen once per press past 0.05, not each frame.
        if (vc->brakeValue > 0.05f && !brakelights) {
            StopLights(true);
            CruiseControl(false);
        } else if (vc->brakeValue <= 0.05f && brakelights) {
            StopLights(false);
        }
    }

    // 4. Reversing lights.
    if (dt) {
        // Gear 0 is the one that lights the reversing lamps; rearlights limits the calls to
        // changes, so the sound is not restarted each frame.
        if (dt->gear() == 0 && !rearlights) RearLights(true);
        else if (dt->gear() != 0 && rearlights) RearLights(false);
    }

    // 5. Blinkers.
    const bool lit = now - last_update_blinkers >= kBlinkDark;
    // lit is false for the first kBlinkDark of each cycle and true for the rest, until the timer
    // restarts below.
    if (hazards) {
        HazardLights(!leftBlinkers && !rightBlinkers && lit);
    } else if (leftBlinkers || rightBlinkers) {
        // Once the heading has moved more than kCancelTurn from where signalling began, the time
        // is noted; reset_blinker stops later frames from pushing it on. deltaAngle handles the
        // wrap, so 350 to 20 counts as 30.
        if (!reset_blinker &&
            std::fabs(gw::deltaAngle(y_blink_angles, transform().eulerAngles().y)) > kCancelTurn) {
            blinker_time_off = now;
            reset_blinker = true;
        }
        Blinkers(leftBlinkers ? -1 : 1, lit);
    } else {
        HazardLights(false);
    }
    if (now - last_update_blinkers >= kBlinkCycle) last_update_blinkers = now;

    // 6. Odometer.
    const gw::Vec3 pos = transform().position();
    // Sums the step lengths, so 30 forward and 30 back count as 60 although the vehicle is where
    // it began.
    distance += glm::length(pos - prevPosition);
    distance_in_game_km = distance * kOdometerFactor;
    prevPosition = pos;

    // 7. Air-brake hiss and exhaust smoke of heavy vehicles.
    if (category > 0) {
        const float speed = vc ? vc->vehicleSpeed : 0.f;
        // Two thresholds make one hiss per stop: 20 arms it and 0.5 then plays it, while speeds
        // from 1 to 15 change nothing. A short creep at 10 from rest stays silent.
        if (speed > 15.f) {
            air_trigger_speed = true;
        } else if (air_trigger_speed && speed < 1.f) {
            if (!sounds_air.empty()) Play(sounds_air[gw::Random::range(0, static_cast<int>(sounds_air.size()))]);
            air_trigger_speed = false;
        }
        const int gear = dt ? dt->gear() : 1;
        const bool smoky = dt && dt->rpm() > rpm_smoke && (gear == 2 || gear == 5 || gear == 6);
        for (gw::ParticleSystem* s : {smoke_system.get(), smoke_system2.get()}) {
            if (!s) continue;
            if (!s->isPlaying()) s->play();
            // The systems keep playing and only their emission rate changes, so puffs already out
            // can fade. A rate above 10 is left alone while smoky.
            if (smoky && s->rateOverTime < 10.f) s->rateOverTime = 10.f;
            else if (!smoky && s->rateOverTime > 0.f) s->rateOverTime = 0.f;
        }
    }

    // 8. Automatic cancel of the turn signal.
    if (reset_blinker && now - blinker_time_off > kCancelDelay) {
        TurnSignals(0);
        reset_blinker = false;
    }

    // 9. Tyre spray.
    const bool sprays = (Level::GetGameMode() == 8 || isOffroad) && Level::GetDeviceRange() > 0;
    const float kmh = vc ? vc->vehicleSpeed_Km : 0.f;
    // smoking_tyres makes play and stop run on changes only: at 12 the spray starts, and at 10 or
    // once sprays turns false it stops.
    if (sprays && kmh > 10.f && !smoking_tyres) {
        for (auto& s : wheels_smoke)
            if (s) s->play();
        smoking_tyres = true;
    } else if (smoking_tyres && (!sprays || kmh <= 10.f)) {
        for (auto& s : wheels_smoke)
            if (s) s->stop();
        smoking_tyres = false;
    }

    // 10. Cruise control holds the speed along the present direction of travel.
    if (cruiseControl && !MainGameplay::paused && rigidbody && !rigidbody->isKinematic) {
        const gw::Vec3 v = rigidbody->velocity();
        const float len = glm::length(v);
        // Replaces the length and keeps the direction: velocity (3, 0, 4) with cruise_speed 10
        // becomes (6, 0, 8). The length test avoids dividing by zero when the vehicle stands
        // still.
        if (len > 1e-4f) rigidbody->setVelocity(v / len * cruise_speed);
    }
    (void)m;
}

// ---------------------------------------------------------------- triggers

void Vehicle::onTriggerEnter(gw::Collider& other) {
    gw::GameObject& obj = other.gameObject();
    const std::string& tag = obj.tag();
    MainGameplay* m = main.get();
    // Barriers, the railway crossing and the pedestrians answer named messages; without a receiver
    // nothing happens.
    if (tag == "barrier") {
        obj.sendMessage("Open");
    } else if (tag == "caleferata") {
        if (Level::multiplayer != 1)
            if (gw::Transform* p = obj.transform().parent()) p->gameObject().sendMessage("Initiate");
    } else if (tag == "speed_bump") {
        Play(sound_speed_bump);
    }
    // The cases above work without a gameplay object; everything below needs one.
    if (!m) return;

    if (tag == "finish_point" && Level::freeride == 0) m->EnteredFinish();

    if (tag == "checkpoint") {
        if (m->minimap) m->minimap->DisableFinishPoint();
        if (Point* p = obj.getComponent<Point>()) {
            // With required_vehicle_id -1 any vehicle may use the point. With 3, vehicle 3 may,
            // provided message_id is not -1; another vehicle leaves the point in place.
            const bool mine = p->required_vehicle_id == -1 || (p->required_vehicle_id == id && p->message_id != -1);
            if (mine) {
                if (p->message_id != -1 && Level::multiplayer != 1) {
                    const int i = p->message_id;
                    if (i >= 0 && i < static_cast<int>(m->Panels_Messages.size()) && m->Panels_Messages[i])
                        m->Panels_Messages[i]->Show(true);
                    else gw::Log::warning("Vehicle: no message panel " + std::to_string(i) + " for a checkpoint.");
                }
                p->Hide();
            }
        }
        // The load goals are tested at each checkpoint entered, even one whose Point was meant for
        // another vehicle.
        const int mode = Level::GetGameMode();
        MapLevel* level = m->maplevel.get();
        if (level) {
            if (mode == 1 && m->transported_rocks >= level->rocks_to_transport) {
                if (m->Panels_Messages.size() > 1 && m->Panels_Messages[1]) m->Panels_Messages[1]->Show(true);
                m->check_rocks_unload = true;
            } else if (mode == 2 && m->loaded_logs >= level->logs_to_load) {
                if (Level::multiplayer == 1) {
                    m->PopupXP("GOOD JOB!", 1000);
                    gameObject().sendMessage("DespawnLogsMP");
                    m->SetMPDest(0);
                } else {
                    m->WinFail(true);
                }
            } else if ((mode == 3 || mode == 4) && m->loaded_pallets >= level->logs_to_load) {
                if (Level::multiplayer == 1) {
                    m->PopupXP("GOOD JOB!", 1000);
                    if (flatbed_trailer) flatbed_trailer->DespawnLoadMP();
                    m->SetMPDest(0);
                } else {
                    m->WinFail(true);
                }
            }
        }
    }

    // Multiplayer cargo points; the cat-haul and log truck come with the machine work and answer the
    // named messages then.
    if (tag == "load_load" && flatbed_trailer && flatbed_trailer->load_state == 0) {
        flatbed_trailer->SpawnLoadMP();
        m->SetMPDest(gw::Random::range(1, 4));
    }
}

void Vehicle::onTriggerExit(gw::Collider& other) {
    gw::GameObject& obj = other.gameObject();
    if (obj.tag() == "barrier") obj.sendMessage("Close");
    else if (obj.tag() == "finish_point")
        if (Point* p = obj.getComponent<Point>()) p->Unhide();
}

// ---------------------------------------------------------------- collisions

void Vehicle::SpawnCrashEffect(const gw::Vec3& at) {
    gw::Engine& e = gameObject().engine();
    gw::GameObject* fx = e.instantiate(crash_particles, at, gw::Quat(1, 0, 0, 0));
    if (!fx) return;
    // The effect removes itself once its particles have died.
    float life = 0.f;
    bool looping = false;
    auto consider = [&](gw::ParticleSystem* s) {
        looping = looping || s->looping;
        // The last particle can appear at the end of duration and live its longest time: duration
        // 1 with lifetimes 0.5 to 2 gives 3. The maximum over all systems wins, so visiting one
        // twice does no harm.
        life = std::max(life, s->duration + std::max(s->startLifetime, s->startLifetimeMax));
    };
    if (auto* s = fx->getComponent<gw::ParticleSystem>()) consider(s);
    for (gw::ParticleSystem* s : fx->getComponentsInChildren<gw::ParticleSystem>()) consider(s);
    if (life <= 0.f) life = 5.f;
    if (looping) gw::Log::warning("Vehicle: crash effect \"" + crash_particles + "\" loops; removed after one cycle.");
    e.destroy(fx, life);
}

void Vehicle::onCollisionEnter(const gw::Collision& c) {
    const int layer = c.layer;
    // These are dropped before the timer is touched, so brushing such a layer does not use up the
    // interval for a later crash.
    if (layer == 17 || layer == 27 || layer == 28 || id == 5) return;
    const float now = gw::Time::time();
    if (now - last_update_crash <= kCrashInterval) return;
    last_update_crash = now;

    const std::string tag = c.gameObject ? c.gameObject->tag() : std::string();
    if (layer == 11 && tag == "Bike" && c.gameObject) {
        c.gameObject->sendMessage("Hit");
    } else if (layer == 23 && tag == "human" && c.gameObject) {
        c.gameObject->sendMessage("Hit");
        // Hitting a person hands the body back to physics and zeroes the pedals and the handbrake
        // value.
        if (rigidbody) rigidbody->isKinematic = false;
        if (vehicleController) {
            vehicleController->brakeValue = 0.f;
            vehicleController->handbrakeValue = 0.f;
            vehicleController->gas = 0.f;
        }
    } else if (layer == 25 && c.transform) {
        if (gw::Transform* p = c.transform->parent()) p->gameObject().sendMessage("Hit");
    }
    if (layer != 23 && !crash_particles.empty())
        for (const gw::ContactPoint& cp : c.contacts) SpawnCrashEffect(cp.point);
    if (MainGameplay* m = main.get())
        if (CameraController* cc = m->cameraController(); cc && cc->curr_cam == 0 && cc->cam_exterior)
            cc->cam_exterior->shake = 0.5f;
    flag_no_damage = false;
    // Without this, lateUpdate would restore the cruise speed straight after the impact.
    cruiseControl = false;
    cruise_speed = 0.f;
}

void Vehicle::visit(gw::FieldVisitor& v) {
    // References filled in here are the ones onCreate leaves alone. Running state such as hazards,
    // brakelights and cruise_speed is not visited.
    Behaviour::visit(v);
    v("id", id);
    v("category", category);
    v("action", action);
    v("soundController", soundController);
    v("flatbed_trailer", flatbed_trailer);
    v("trailer", trailer);
    v("trailer_attach", trailer_attach);
    v("projection_light", projection_light);
    v("stops", stops);
    v("blinkers_left", blinkers_left);
    v("blinkers_right", blinkers_right);
    v("low_beam", low_beam);
    v("high_beam", high_beam);
    v("rear_lights", rear_lights);
    v("driver_anim", driver_anim);
    v("smoke_system", smoke_system);
    v("smoke_system2", smoke_system2);
    v("wheels_smoke", wheels_smoke);
    v("rpm_smoke", rpm_smoke);
    v("sound_blink", sound_blink);
    v("sound_reverse", sound_reverse);
    v("sounds_air", sounds_air);
    v("sound_horn", sound_horn);
    v("start_engine", start_engine);
    v("stop_engine", stop_engine);
    v("sound_handbrake_on", sound_handbrake_on);
    v("sound_handbrake_off", sound_handbrake_off);
    v("sound_speed_bump", sound_speed_bump);
    v("RearCamL", RearCamL);
    v("RearCamR", RearCamR);
    v("wipers", wipers);
    v("crash_particles", crash_particles);
    v("vehicleController", vehicleController);
    v("rigidbody", rigidbody);
    v("isOffroad", isOffroad);
}
