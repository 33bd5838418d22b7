// In-drive control glue: the keyboard (read each frame before the loop), pause, engine start and stop,
// handbrake and headlight icons, turn signals, the automatic gear lever, switching between the two
// vehicles of a mode, closing the message panels, the first-drive driving-mode choice and the slider
// pedals.
//
// Desktop keys (held keys act while held; the others on the press):
//   W / Up gas, S / Down brake, A / Left and D / Right steer, C clutch (driving mode 3),
//   Escape pause, E engine start/stop, Space handbrake, L headlights (off, low, high),
//   Z / X left / right turn signal, B hazards, H horn (held), R / F gear up / down (the automatic
//   lever: R drive, F reverse), V next camera, T work mode, Tab switch vehicle; on the first-drive
//   panel 1 to 4 pick tilt, buttons, wheel or real; Return closes the showing messages.

#include <cmath>

#include "core/fly_panel.h"
#include "core/level.h"
#include "core/main_gameplay.h"
#include "core/popup.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui_root.h"
#include "platform/ui/widget.h"
#include "platform/vehicles/drivetrain.h"
#include "platform/vehicles/vehicle_sound_controller.h"
#include "machines/cargo/trailer.h"
#include "traffic/ai_traffic.h"
#include "traffic/minimap.h"
#include "vehicle/player/camera_controller.h"
#include "vehicle/player/input_controller.h"
#include "vehicle/player/touch_steering_wheel.h"
#include "vehicle/player/vehicle.h"
#include "vehicle/player/vehicle_cameras.h"
#include "vehicle/player/vehicle_controller.h"

namespace {

// Down and Up mark the frame of a press or a release and Held the state in between, so code that
// must fire once per stroke uses the first two.
bool Down(const char* k) { return gw::Input::getKeyDown(k); }
bool Up(const char* k) { return gw::Input::getKeyUp(k); }
bool Held(const char* k) { return gw::Input::getKey(k); }

// Callers pass panels that may be unset in a scene; an empty reference is skipped, so they need no
// check of their own.
void ShowPanel(const gw::Ref<FlyPanel>& p, bool on, bool animated) {
    if (!p) return;
    if (on) p->Show(animated);
    else p->Hide(animated);
}

}  // namespace

// ---------------------------------------------------------------- keyboard

void MainGameplay::update() {
    // Before the set-up has set go, or once the game has failed, no key is handled at all, Escape
    // included.
    if (GameFailed || !go) return;
    Vehicle* v = CurrentVehicle();
    VehicleController* vc = v ? v->vehicleController.get() : nullptr;
    if (vc) {
        // These two flags are applied again on each frame while set; with both set the right one
        // wins because it is written last. A steering key pressed or released on the same frame
        // still overrides them, as the keys are read further down.
        if (steer_left) vc->steer = -1.f;
        if (steer_right) vc->steer = 1.f;
    }
    if (Down("escape")) {
        paused = !paused;
        Pause(paused);
    }
    if (vc) {
        if (Down("c")) vc->clutch = 1.f;
        if (Up("c")) vc->clutch = 0.f;
        if (Down("a") || Down("left")) vc->steer = -1.f;
        // Releasing one side hands over to the other if that is still held. With A down steer is
        // -1, pressing D makes it 1, and letting D go returns it to -1 instead of 0.
        if (Up("a") || Up("left")) vc->steer = Held("d") || Held("right") ? 1.f : 0.f;
        if (Down("d") || Down("right")) vc->steer = 1.f;
        if (Up("d") || Up("right")) vc->steer = Held("a") || Held("left") ? -1.f : 0.f;
        // Pedal values change only on the press and the release. Between the two, values written
        // elsewhere, such as those of the slider pedals or the engine start, stay in force.
        if (Down("w") || Down("up")) vc->gas = 1.f;
        if (Up("w") || Up("up")) vc->gas = 0.f;
        if (Down("s") || Down("down")) vc->brakeValue = 1.f;
        if (Up("s") || Up("down")) vc->brakeValue = 0.f;
    }
    // Runs after the Escape test, so on the frame that opens the pause panel the remaining keys
    // are already ignored.
    DesktopKeys();
}

void MainGameplay::DesktopKeys() {
    if (paused || win_or_fail) return;  // only Escape acts on the pause panel and the result
    if (Panel_DrivingMode && Panel_DrivingMode->active) {
        static const char* const kModeKeys[4] = {"1", "2", "3", "4"};
        // Key "1" stores mode 0 and key "4" mode 3. The mode must be stored before DrivingModeSet,
        // which lays the controls out from it; the return keeps the same frame from handling a
        // further key.
        for (int m = 0; m < 4; ++m)
            if (Down(kModeKeys[m])) {
                Level::SetDrivingMode(m);
                DrivingModeSet();
                return;
            }
    }
    if (Down("return")) {
        bool shown = false;
        // Return acts only while a message is showing. Without this test a stray press would bring
        // up the driving panels, because HideMainPanels(true) shows them.
        for (auto& p : Panels_Messages) shown = shown || (p && p->active);
        if (shown) {
            HidePoints();
            HideMainPanels(true);
        }
    }
    Vehicle* v = CurrentVehicle();
    if (!v) return;
    VehicleController* vc = v->vehicleController.get();
    // engine_on is already true while the engine is still cranking, so a second press during the
    // start takes the stop branch.
    if (Down("e")) StartStopEngine(!engine_on);
    // The lights and handbrake buttons act only while the engine runs.
    if (Down("space") && engine_on) {
        // The vehicle changes its state first; Handbrake() below only redraws the icons from
        // v->handbrake and would otherwise show the old position.
        v->Handbrake();
        Handbrake();
    }
    if (Down("l") && engine_on) HeadlightsPhase();
    if (Down("z")) TurnSignals(-1);
    if (Down("x")) TurnSignals(1);
    if (Down("b")) v->Hazards();
    if (Down("h")) v->Horn(true);
    if (Up("h")) v->Horn(false);
    if (vc && (Down("r") || Down("f"))) {
        const bool up = Down("r");
        // transmission_mode is set by SetGUISteering: 0 for the automatic lever, 1 for the manual
        // gearbox and 2 for the H-shifter.
        if (transmission_mode == 0) {
            AutoGearSwitch(up ? 1 : -1);
        } else if (transmission_mode == 1) {
            if (up) vc->ManualUp();
            else vc->ManualDown();
        } else if (gw::Drivetrain* d = vc->drivetrain()) {
            // The H-shifter's gate: the package follows gear_to_change every frame in this mode.
            const int g = vc->gear_to_change + (up ? 1 : -1);
            // A step outside 0 to topGear is dropped, not clamped: F at 0 gives -1 and
            // gear_to_change stays 0.
            if (g >= 0 && g <= d->topGear()) vc->gear_to_change = g;
        }
    }
    if (Down("v"))
        if (CameraController* cc = cameraController()) cc->NextCamera();
    if (Down("t")) {
        // SwitchAction comes first because SetGUISteering chooses between driving and machine
        // controls by the vehicle's action.
        v->SwitchAction();
        SetGUISteering();
    }
    // The same conditions as for the on-screen switch button in lateUpdate: no multiplayer,
    // exactly two existing vehicles, and less than 50 between them. Keep the 50 here equal to
    // kSwitchDistance there.
    if (Down("tab") && Level::multiplayer != 1 && vehicles.size() == 2 && vehicles[0] && vehicles[1]) {
        const float d = glm::length(vehicles[0]->transform().position() - vehicles[1]->transform().position());
        if (d < 50.f) SwitchVehicle();
    }
}

// ---------------------------------------------------------------- pause

void MainGameplay::Pause(bool on) {
    // Once the result is up, neither pausing nor resuming may touch the time scale, the sound or
    // the panels.
    if (win_or_fail) return;
    paused = on;
    const bool multiplayer = Level::multiplayer == 1;
    gw::Camera* pauseCam = minimap && minimap->top_isometric_camera ? minimap->top_isometric_camera.get() : nullptr;
    if (on) {
        // In multiplayer the game keeps running behind the panel: time and sound go on and only
        // the view and the panels change.
        if (!multiplayer) {
            gw::Time::setTimeScale(0.f);
            gw::AudioListener::setPause(true);
        }
        if (minimap) minimap->ZoomIcons(true);
        if (pauseCam) pauseCam->setEnabled(true);
        if (popup) popup->HideWhenPaused();
        if (transition) transition->gameObject().setActive(false);
        ShowPanel(Panel_ControllerMapping, false, false);
        // The argument means "show", so false clears the driving panels before the pause panel
        // comes up.
        HideMainPanels(false);
        HidePoints();
        ShowPanel(Panel_Pause, true, false);
        // Must stay after HideMainPanels: that call ends in SetGUISteering, which in wheel mode
        // can turn the wheel on again, over the pause panel.
        SetWheelVisible(false);
    } else {
        gw::UICamera::setSelectedObject(nullptr);
        if (minimap) minimap->ZoomIcons(false);
        if (pauseCam) pauseCam->setEnabled(false);
        ShowPanel(Panel_Pause, false, false);
        HideMainPanels(true);
        // Needed with a connected controller, where HideMainPanels returns before it reaches the
        // layout.
        SetGUISteering();
        // Restored without asking for the mode: in multiplayer pausing left both settings alone,
        // so writing the running values is enough for either case.
        gw::Time::setTimeScale(1.f);
        gw::AudioListener::setPause(false);
    }
}

// ---------------------------------------------------------------- engine, handbrake, lights, signals

void MainGameplay::StartStopEngine(bool start) {
    // A start is only begun here. lateUpdate finishes it once the engine has run up, and calls
    // this method itself for the automatic first start and for a stall. Without a current vehicle
    // nothing changes, not even engine_on.
    Vehicle* v = CurrentVehicle();
    if (!v) return;
    VehicleController* vc = v->vehicleController.get();
    gw::Drivetrain* d = vc ? vc->drivetrain() : nullptr;
    if (start) {
        engine_on = true;
        // Marks the cranking phase. While it is set, the stall check in lateUpdate holds off;
        // otherwise the low revolutions of a starting engine would switch it straight off again.
        ignited_engine = true;
        if (v->start_engine) v->start_engine->play();
        // Start of the minimum cranking time that lateUpdate measures with kIgnitionTime.
        engine_last_update = gw::Time::time();
        // The handbrake stays as the vehicle has it (released unless the player pulled it).
        if (vc) vc->handbrakeValue = v->handbrake ? 1.f : 0.f;
        // Lets physics move the body again in case it was frozen.
        if (v->rigidbody) v->rigidbody->isKinematic = false;
        // An engine that already turns at 100 or more is not cranked again; with no drivetrain to
        // ask, the start is requested anyway.
        if (vc && (!d || d->rpm() < 100.f)) vc->start_engine = true;
    } else {
        engine_on = false;
        if (v->soundController) v->soundController->playsounds = false;
        if (v->stop_engine) v->stop_engine->play();
        v->CruiseControl(false);
        if (vc) {
            vc->gas = 0.f;
            // Only the applied brake force is set; v->handbrake keeps the player's choice, from
            // which the next start restores the value.
            vc->handbrakeValue = 1.f;
            // In the real mode the driver starts the engine again with the starter.
            if (vc->realmode && d) d->stopEngine();
        }
        // Lights, phase and icons are reset together, so the next L press after a restart goes
        // from 0 to 1, the low beam.
        v->Headlights(0);
        headlights_phase = 0;
        SetObjectActive(headlights_off, true);
        SetObjectActive(headlights_low, false);
        SetObjectActive(headlights_high, false);
    }
}

// The icons follow the lever state v->handbrake, not handbrakeValue, which stopping the engine
// also raises. With no vehicle the released icon shows.
void MainGameplay::RefreshHandbrakeIcons() {
    Vehicle* v = CurrentVehicle();
    const bool on = v && v->handbrake;
    SetObjectActive(handbrakeON, on);
    SetObjectActive(handbrakeOff, !on);
    if (handbrake_sprite) handbrake_sprite->color = on ? color_red : color_white;
}

void MainGameplay::Handbrake() { RefreshHandbrakeIcons(); }

void MainGameplay::HeadlightsPhase() {
    // Cycles 0, 1, 2 and back to 0: from high beam, (2 + 1) % 3 gives 0, which is off.
    headlights_phase = (headlights_phase + 1) % 3;
    if (Vehicle* v = CurrentVehicle()) v->Headlights(headlights_phase);
    SetObjectActive(headlights_off, headlights_phase == 0);
    SetObjectActive(headlights_low, headlights_phase == 1);
    SetObjectActive(headlights_high, headlights_phase == 2);
}

void MainGameplay::TurnSignals(int dir) {
    Vehicle* v = CurrentVehicle();
    if (!v) return;
    // Asking for the side that already blinks switches it off, while asking for the other side
    // changes over directly. With the left side blinking, -1 sends 0 and 1 sends 1.
    if ((dir == -1 && v->leftBlinkers) || (dir == 1 && v->rightBlinkers)) v->TurnSignals(0);
    else v->TurnSignals(dir);
}

// Takes 1 for forward and -1 for reverse and ignores other values. gear_reverse is kept even
// without a vehicle, since lateUpdate reads it to move the lever and to hold reverse.
void MainGameplay::AutoGearSwitch(int g) {
    Vehicle* v = CurrentVehicle();
    VehicleController* vc = v ? v->vehicleController.get() : nullptr;
    if (g == -1) {
        gear_reverse = true;
        if (vc) vc->GearReverse();
    } else if (g == 1) {
        gear_reverse = false;
        if (vc) vc->GearForward();
    }
}

// ---------------------------------------------------------------- vehicle switch

void MainGameplay::SwitchVehicle() {
    const int mode = Level::GetGameMode();
    // Only these modes allow switching; in the others the call returns before anything is parked.
    if (mode != 0 && mode != 1 && mode != 3 && mode != 4) return;
    if (vehicles.empty()) return;
    const bool trailerModes = mode == 3 || mode == 4;
    // The old vehicle is parked before currVehicle moves on, because CurrentVehicle() would return
    // the new one afterwards.
    if (Vehicle* old = CurrentVehicle()) {
        if (old->rigidbody) {
            // The velocity is cleared before the body turns kinematic, so no speed is left over
            // for when it is released again.
            old->rigidbody->setVelocity(gw::Vec3(0));
            old->rigidbody->isKinematic = true;
        }
        if (VehicleController* vc = old->vehicleController.get()) {
            vc->brakeValue = 1.f;
            vc->handbrakeValue = 1.f;
            vc->gas = 0.f;
        }
        if (old->soundController) old->soundController->playsounds = false;
        // In modes 3 and 4 the trailer is frozen along with its truck, so it cannot roll or push
        // while the truck stands fixed.
        if (trailerModes && old->trailer && old->trailer->rigidbody) old->trailer->rigidbody->isKinematic = true;
    }
    // Wraps around: with two vehicles 0 becomes 1 and 1 becomes 0. The list was checked for being
    // empty above, so the division has a non-zero size.
    currVehicle = (currVehicle + 1) % static_cast<int>(vehicles.size());
    Vehicle* now = CurrentVehicle();
    if (!now) {
        gw::Log::warning("MainGameplay: the vehicle to switch to is gone.");
        return;
    }
    if (now->rigidbody) now->rigidbody->isKinematic = false;
    if (VehicleController* vc = now->vehicleController.get()) {
        vc->brakeValue = 0.f;
        vc->handbrakeValue = 0.f;
        vc->gas = 0.f;
    }
    if (now->soundController) now->soundController->playsounds = true;
    if (trailerModes && now->trailer && now->trailer->rigidbody) now->trailer->rigidbody->isKinematic = false;
    if (CameraController* cc = cameraController()) cc->SwitchVehicle(now->getComponent<VehicleCameras>());
    // Traffic follows a transform it was given, so each script has to be pointed at the new
    // vehicle.
    for (auto& t : traffic_scripts)
        if (t) t->ChangeTarget(&now->transform());
    // These three read the current vehicle and therefore come after the index change.
    RefreshHandbrakeIcons();
    SetVehicleGUI();
    SetGUISteering();
}

// ---------------------------------------------------------------- panels and the driving-mode choice

void MainGameplay::HidePoints() {
    // Only the first tutorial panel is closed here; the list is tested for being empty before
    // index 0 is read.
    if (!Panels_Tutorial.empty() && Panels_Tutorial[0] && Panels_Tutorial[0]->active) Panels_Tutorial[0]->Hide(true);
    for (auto& p : Panels_Messages)
        if (p && p->active) p->Hide(true);
    if (Panel_ControllerMapping) Panel_ControllerMapping->Hide(true);
    InputController::menuPressed = false;
}

void MainGameplay::DrivingModeSet() {
    // Records that a choice was made. The first-gear step in lateUpdate waits until this value
    // reads 1.
    Level::SetSetDrivingPopup(1);
    if (Panel_DrivingMode) Panel_DrivingMode->Hide(true);
    if (Vehicle* v = CurrentVehicle())
        if (v->vehicleController) v->vehicleController->RefreshSteeringMode();
    HideMainPanels(false);
    // Index 13 needs at least 14 entries, hence the size test. The driving panels were cleared
    // just before, and Return brings them back when it closes the message.
    if (Level::GetGameMode() == 0 && Panels_Messages.size() > 13 && Panels_Messages[13]) Panels_Messages[13]->Show(true);
}

void MainGameplay::SliderGas() {
    Vehicle* v = CurrentVehicle();
    // The slider runs the other way round: 1 is a released pedal and 0 a fully pressed one, so a
    // value of 0.25 gives 0.75 gas.
    if (v && v->vehicleController && slider_gas) v->vehicleController->gas = 1.f - slider_gas->value();
}

void MainGameplay::SliderBrake() {
    Vehicle* v = CurrentVehicle();
    // Reversed like the gas slider: 0.4 on the slider gives a brake value of 0.6.
    if (v && v->vehicleController && slider_brake) v->vehicleController->brakeValue = 1.f - slider_brake->value();
}

void MainGameplay::SliderClutch() {
    Vehicle* v = CurrentVehicle();
    // With the slider at rest on 1 the clutch value is 0, the same as when the C key is released.
    if (v && v->vehicleController && slider_clutch) v->vehicleController->clutch = 1.f - slider_clutch->value();
}
