// The drive loop: one pass each frame after all other updates, once the set-up has set `go`: first
// gear, engine start and stall, the clock, speed, revolution and gear read-outs, the gear lever, the
// minimap marker, the finish sequence, the vehicle-switch button, the work sliders, the stars, the job
// counters and the fade of the start cover.

#include <cmath>
#include <cstdio>

#include "core/fly_panel.h"
#include "core/level.h"
#include "core/main_gameplay.h"
#include "core/map_level.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/controls.h"
#include "platform/ui/widget.h"
#include "platform/vehicles/drivetrain.h"
#include "platform/vehicles/vehicle_sound_controller.h"
#include "platform/weather/weather_system.h"
#include "traffic/minimap.h"
#include "vehicle/player/h_shifter.h"
#include "vehicle/player/touch_steering_wheel.h"
#include "vehicle/player/vehicle.h"
#include "vehicle/player/vehicle_controller.h"

namespace {

constexpr float kFirstGearDelay = 0.1f;
// Both this time and kRunningRpm must be exceeded before a start counts as done, so a fast engine
// still cranks for 1.25 s and a slow one takes longer.
constexpr float kIgnitionTime = 1.25f;
constexpr float kRunningRpm = 500.f;
// Well below kRunningRpm, so an engine that has just caught is far from the stall limit.
// StartStopEngine uses the same 100 as a literal to decide whether to crank.
constexpr float kStallRpm = 100.f;
constexpr float kAutoStartDelay = 0.5f;
constexpr float kFinishStop = 1.5f;
constexpr float kResultDelay = 1.f;
constexpr float kWheelDelay = 2.f;
// The Tab key in DesktopKeys tests the same distance as a literal; change both together, or button
// and key will disagree.
constexpr float kSwitchDistance = 50.f;

// Labels may be missing from a layout, so an unset one is skipped.
void SetText(const gw::Ref<gw::Label>& l, const std::string& t) {
    if (l) l->setText(t);
}

// "count/target", red below the target and green from it on.
void Counter(const gw::Ref<gw::Label>& l, int count, int target, const gw::Color& red, const gw::Color& green) {
    if (!l) return;
    l->setText(std::to_string(count) + "/" + std::to_string(target));
    l->color = count < target ? red : green;
}

}  // namespace

// Returns null for an index outside the list, which covers an empty list, and also for an empty
// slot. Callers have to test the result.
Vehicle* MainGameplay::CurrentVehicle() const {
    if (currVehicle < 0 || currVehicle >= static_cast<int>(vehicles.size())) return nullptr;
    return vehicles[currVehicle].get();
}

std::string MainGameplay::ClockText(int seconds) {
    // Negative input shows as 00:00. Minutes do not roll over into hours: 125 gives 02:05 and 3600
    // gives 60:00.
    if (seconds < 0) seconds = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
    return buf;
}

// Gears count from 0 for reverse and 1 for neutral, so from 2 upwards the automatic shows a single
// D.
std::string MainGameplay::AutoGearText(int gear) {
    if (gear == 0) return "R";
    if (gear == 1) return "N";
    return "D";
}

std::string MainGameplay::ManualGearText(int gear) {
    if (gear == 0) return "R";
    if (gear == 1) return "N";
    // Forward gears start at index 2, so index 2 reads "1" and index 5 reads "4".
    return std::to_string(gear - 1);
}

// Only starts the timer; lateUpdate does the braking and the result. A further call before the
// stop starts the wait again.
void MainGameplay::EnteredFinish() {
    enteredfinish = true;
    last_update_finish = gw::Time::time();
}

bool MainGameplay::IsNight() const {
    // Without a weather system it counts as day.
    if (!weather_system) return false;
    const float h = weather_system->currentHour();
    return (h > 0.f && h < 7.f) || (h > 19.f && h < 24.f);
}

// The steps hand work to each other through flags and time stamps, and their order matters: a
// start completed in step 2 sets off the fade in step 18 on the same frame. Vehicle, controller
// and revolutions are read once at the top, so the steps judge the same values.
void MainGameplay::lateUpdate() {
    if (!go) return;
    const float now = gw::Time::time();
    const float dt = gw::Time::deltaTime();
    Vehicle* v = CurrentVehicle();
    VehicleController* vc = v ? v->vehicleController.get() : nullptr;
    gw::Drivetrain* drive = vc ? vc->drivetrain() : nullptr;
    // A vehicle without a drivetrain reads 0 here, which is why the stall step tests the
    // drivetrain as well as the revolutions.
    const float rpm = drive ? drive->rpm() : 0.f;
    const bool multiplayer = Level::multiplayer == 1;

    // 1. First gear of the manual gearbox, once a driving mode has been chosen.
    if (!fwgearset && now - last_update_fwgear > kFirstGearDelay && Level::GetSetDrivingPopup() == 1) {
        // The lever call is used for the manual gearbox too, as it puts the vehicle into forward.
        // The flag below is set even when this condition fails, so the step is over after one
        // pass.
        if (Level::GetGear() == 1 && Level::GetDrivingMode() != 3) AutoGearSwitch(1);
        fwgearset = true;
    }

    // 2. Engine start in progress: it cranks with full throttle until it runs.
    if (ignited_engine && vc) {
        if (now - engine_last_update > kIgnitionTime && rpm > kRunningRpm) {
            // Ends the cranking phase, which arms the stall check and lets the revolution bar
            // rise. It cannot stall on this same frame, because rpm is above 500 here.
            ignited_engine = false;
            if (v->soundController) v->soundController->playsounds = true;
            vc->start_engine = false;
            vc->gas = 0.f;
            fade_to_transparent = true;
        } else if (rpm < kRunningRpm) {
            vc->gas = 1.f;
        }
    }

    // 3. The touch wheel comes up 2 s after its layout was applied.
    if (!swheel_set && now - last_update_swheel > kWheelDelay) {
        // The flag after this block is set in the other driving modes too, so a player who changes
        // to the wheel later gets it without the wait.
        if (Level::GetDrivingMode() == 2 && steering_wheel) {
            SetWheelVisible(true);
            steering_wheel->swheel_mode = true;
        }
        swheel_set = true;
    }

    // 4. Clock.
    if (now - last_update_playedsecs > 1.f && !win_or_fail) {
        // Counting stops at the result, so total_played_seconds keeps the length of the drive.
        ++total_played_seconds;
        last_update_playedsecs = now;
        SetText(val_time, ClockText(total_played_seconds));
    }

    // 5. Speed.
    if (vc) SetText(val_speed, std::to_string(static_cast<int>(std::lround(vc->vehicleSpeed))));
    // Only the unit text is chosen here; the number above is vehicleSpeed, rounded, as it stands.
    SetText(val_speed_metric, Level::GetSpeed() == 1 ? "MPH" : "KM/H");

    // 6. Revolution bar.
    if (rpm_progressbar) {
        const float cur = rpm_progressbar->value();
        // The bar sinks towards 0 while the engine is off or cranking. Otherwise it moves at
        // double the rate towards rpm / 2500, so 1250 rpm settles at half.
        if (!engine_on || ignited_engine) rpm_progressbar->setValue(gw::lerp(cur, 0.f, dt));
        else if (rpm > 0.f) rpm_progressbar->setValue(gw::lerp(cur, rpm / 2500.f, 2.f * dt));
    }

    // 7. Stall.
    if (drive && rpm < kStallRpm && engine_on && !ignited_engine) {
        gw::Log::info("stopping...");
        // The shifter goes back to neutral before the engine is switched off. The stop clears
        // engine_on, so one stall is handled once and not on each frame.
        if (hShifter) hShifter->ReturnToN();
        StartStopEngine(false);
    }

    // 8. Gear read-out.
    if (drive) {
        if (transmission_mode == 1) SetText(val_gear_man, ManualGearText(drive->gear()));
        else if (transmission_mode == 0) SetText(val_gear, AutoGearText(drive->gear()));
    }

    // 9. Automatic gear lever.
    if (auto_gearbox_knob) {
        // Reverse is the top position and forward the lower one. The knob covers a share of 2 * dt
        // of the remaining way per frame, so it slows down as it arrives.
        const gw::Ref<gw::Transform>& to = gear_reverse ? auto_gearbox_top_pos : auto_gearbox_down_pos;
        if (to) auto_gearbox_knob->setPosition(gw::lerp(auto_gearbox_knob->position(), to->position(), 2.f * dt));
    }

    // 10. Gearbox switches of the package; reverse is held while chosen.
    if (drive) {
        // The automatic lever, mode 0, changes neither switch here.
        if (transmission_mode == 2) {
            drive->automatic = false;
            drive->autoClutch = false;
        } else if (transmission_mode == 1) {
            drive->automatic = false;
        }
        // Reverse is requested again on each frame until the drivetrain reports gear 0, so a
        // single request that did not take is repeated. Forward has no such hold.
        if (gear_reverse && drive->gear() != 0 && vc) vc->GearReverse();
    }

    // 11. Minimap marker.
    if (v && minimap && minimap->gps_player) {
        gw::Transform& marker = *minimap->gps_player;
        const gw::Vec3 p = v->transform().position();
        // The marker keeps its own height and takes only the heading, so hills and a tilted
        // vehicle neither lift nor tip it on the map.
        marker.setPosition({p.x, marker.position().y, p.z});
        marker.setRotation(gw::eulerToQuat({0.f, v->transform().eulerAngles().y, 0.f}));
    }

    // 12. The engine starts by itself shortly after the set-up.
    if (now - initial_last_update > kAutoStartDelay && !doneOnce) {
        // Guards the single automatic start. Sound is released before StartStopEngine, which plays
        // the starter sound straight away.
        doneOnce = true;
        gw::AudioListener::setPause(false);
        gw::AudioListener::setVolume(1.f);
        StartStopEngine(true);
    }

    // 13. Finish sequence.
    if (enteredfinish && now - last_update_finish > kFinishStop) {
        if (v && v->rigidbody) v->rigidbody->setVelocity(gw::Vec3(0));
        if (vc) {
            vc->brakeValue = 1.f;
            vc->handbrakeValue = 1.f;
            vc->gas = 0.f;
        }
        // Second timer of the sequence. A finish entered at 10 s stops the vehicle just after 11.5
        // s and brings the result just after 12.5 s. Clearing enteredfinish keeps the stop from
        // repeating.
        last_update_wf = now;
        enteredfinish = false;
        show_winfail = true;
    }
    if (show_winfail && now - last_update_wf > kResultDelay) {
        WinFail(true);
        show_winfail = false;
    }

    // 14. The switch button shows while the two vehicles stand close.
    if (!multiplayer && vehicles.size() == 2 && vehicles[0] && vehicles[1] && btn_switchvehicle) {
        // Runs on each frame and so replaces the state SetVehicleGUI gave the button, as long as
        // two vehicles exist outside multiplayer.
        const float d = glm::length(vehicles[0]->transform().position() - vehicles[1]->transform().position());
        btn_switchvehicle->setActive(d < kSwitchDistance);
    }

    // 15. Released work sliders spring back to their centre.
    if (canreturn_slider)
        for (gw::Slider* s : {slider_unload_dump.get(), slider_garbage.get(), slider_towtruck.get()})
            if (s && s->gameObject().activeInHierarchy()) s->setValue(gw::lerp(s->value(), 0.5f, 5.f * dt));

    // 16. Stars.
    if (show_stars_anim > 0 && now - last_update_showstars > 0.5f) {
        // The star count is copied because show_stars_anim is cleared below, while the animation
        // routine still needs the number.
        const int n = show_stars_anim;
        if (n >= 1 && n <= 3) {
            SetObjectActive(star_on_0, true);
            if (n >= 2) SetObjectActive(star_on_1, true);
            if (n >= 3) SetObjectActive(star_on_2, true);
            if (star0_anim) {
                star0_anim->play("star0");
                // The 1 says that the first star is the one being waited for; the routine starts
                // the later stars one after another.
                startRoutine(WaitForAnimation(star0_anim, n, 1));
            }
        }
        show_stars_anim = 0;
    }

    // 17. Job counters.
    if (Level::freeride == 0 && maplevel) {
        const MapLevel& lv = *maplevel;
        const int mode = Level::GetGameMode();
        if (mode == 1 && !win_or_fail) Counter(val_rocks, transported_rocks, lv.rocks_to_transport, color_red, color_green);
        // Here the job is done when the count has come down to 0, not when it reaches a target.
        if (check_rocks_unload && transported_rocks <= 0) {
            if (multiplayer) {
                // The cat-haul's multiplayer unload comes with the machine work.
                if (!vehicles.empty() && vehicles[0]) vehicles[0]->gameObject().sendMessage("UnloadedRocksMP");
                PopupXP("GOOD JOB!", 1000);
                SetMPDest(0);
                check_rocks_unload = false;
            } else {
                WinFail(true);
            }
        }
        // The flag shows the message once, and it is set even if the panel is missing. Index 5
        // needs at least six entries.
        if (mode == 2 && !msg_logs_shown && loaded_logs >= lv.logs_to_load) {
            if (Panels_Messages.size() > 5 && Panels_Messages[5]) Panels_Messages[5]->Show(true);
            msg_logs_shown = true;
        }
        // The text is written in every mode; SetGUISteering decides whether the label is seen.
        Counter(val_logs, loaded_logs, lv.logs_to_load, color_red, color_green);
        // The message also waits until the player sits in the second vehicle. If loading is
        // completed from the first, it appears after the switch. The target is logs_to_load,
        // shared with mode 2.
        if ((mode == 3 || mode == 4) && !msg_pallets_shown && loaded_pallets >= lv.logs_to_load && currVehicle == 1) {
            if (Panels_Messages.size() > 5 && Panels_Messages[5]) Panels_Messages[5]->Show(true);
            msg_pallets_shown = true;
        }
        Counter(val_pallets, loaded_pallets, lv.logs_to_load, color_red, color_green);
        if (mode == 5) {
            SetText(val_garbages, std::to_string(collected_garbages) + "/" + std::to_string(lv.garbages_to_collect));
            if (collected_garbages >= lv.garbages_to_collect) WinFail(true);
        } else if (mode == 6) {
            SetText(val_cements, std::to_string(cements_transported) + "/" + std::to_string(lv.cements_to_transport));
            if (cements_transported == lv.cements_to_transport) {
                if (multiplayer) {
                    // Resetting the count starts the next round; left at the target, the test
                    // would hold again on the next frame and give the points repeatedly.
                    cements_transported = 0;
                    PopupXP("GOOD JOB!", 1000);
                    SetMPDest(0);
                } else {
                    WinFail(true);
                }
            }
        } else if (mode == 7) {
            SetText(val_cars, std::to_string(cars_transported) + "/" + std::to_string(lv.cars_to_transport));
            if (cars_transported == lv.cars_to_transport) WinFail(true);
        } else if (mode == 8) {
            SetText(val_snow, std::to_string(snow_cleaned) + "/" + std::to_string(lv.rocks_to_transport));
            // Snow has no target of its own and uses rocks_to_transport. In multiplayer the count
            // is reset for the next round, as with cement.
            if (snow_cleaned == lv.rocks_to_transport) {
                if (multiplayer) {
                    snow_cleaned = 0;
                    PopupXP("GOOD JOB!", 1000);
                    SetMPDest(0);
                } else {
                    WinFail(true);
                }
            }
        }
    }

    // 18. Fade of the start cover.
    if (fade_to_transparent) {
        // The flag is cleared at once, so one routine is started, which then runs on over the
        // following frames.
        if (transition) startRoutine(FadeOuter(transition, 1.f));
        fade_to_transparent = false;
    }
}

// Waits for one star, plays the effect and starts a new routine for the next star. With three
// stars the calls run with c_star 1, 2 and 3, and the last only plays the effect; with two, the
// second call ends the chain. The reference is taken by value, so the routine holds its own across
// the waits.
gw::Routine MainGameplay::WaitForAnimation(gw::Ref<gw::Animation> anim, int tot_stars, int c_star) {
    while (anim && anim->isPlaying()) co_await gw::nextFrame();
    if (star_fx) star_fx->play();
    if (c_star == 1 && tot_stars >= 2 && star1_anim) {
        star1_anim->play("star1");
        startRoutine(WaitForAnimation(star1_anim, tot_stars, 2));
    } else if (c_star == 2 && tot_stars >= 3 && star2_anim) {
        star2_anim->play("star2");
        startRoutine(WaitForAnimation(star2_anim, tot_stars, 3));
    }
}

// Fades from the widget's present alpha, so a half-transparent cover starts without a jump. A
// duration of 0 skips the loop, and with it the division.
gw::Routine MainGameplay::FadeOuter(gw::Ref<gw::Widget> w, float durationInSeconds) {
    if (!w) co_return;
    const float a0 = w->alpha();
    float t = 0.f;
    while (t < durationInSeconds) {
        // Tested again after each wait, since the widget may be gone by the next frame.
        if (!w) co_return;
        // Linear in time: from 0.8 over 1 s, at t = 0.25 the alpha is 0.8 - 0.2 = 0.6.
        w->setAlpha(a0 + (0.f - a0) * t / durationInSeconds);
        t += gw::Time::deltaTime();
        co_await gw::nextFrame();
    }
    if (!w) co_return;
    // The last frame rarely lands exactly on the duration, so the end value is set here. The
    // object is then switched off instead of staying in place unseen.
    w->setAlpha(0.f);
    w->gameObject().setActive(false);
}
