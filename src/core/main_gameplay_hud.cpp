// Heads-up layouts: the main panels, the touch controls for the vehicle and driving mode, and the
// button set of the current vehicle.

#include "core/fly_panel.h"
#include "core/level.h"
#include "core/main_gameplay.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/controls.h"
#include "platform/ui/widget.h"
#include "platform/vehicles/drivetrain.h"
#include "vehicle/joystick/touch_joystick.h"
#include "vehicle/player/camera_controller.h"
#include "vehicle/player/touch_steering_wheel.h"
#include "vehicle/player/vehicle.h"
#include "vehicle/player/vehicle_controller.h"

namespace {

// Panels switched through here change without animation, unlike the messages, which are closed
// with it.
void ShowPanel(const gw::Ref<FlyPanel>& p, bool on) {
    if (!p) return;
    if (on) p->Show(false);
    else p->Hide(false);
}

}  // namespace

// Despite the name, true shows the panels and false hides them. Callers use it around pauses,
// messages and the driving-mode choice.
void MainGameplay::HideMainPanels(bool on) {
    // The interior view has its own dashboard in the cab.
    const CameraController* cc = cameraController();
    // In this view the dashboard is left as it is, neither shown nor hidden; the side panels are
    // still handled.
    const bool interior = cc && cc->curr_cam == 1;
    if (!interior) ShowPanel(Panel_Dashboard, on);
    // With a controller the touch panels stay hidden whatever was asked for, and the return skips
    // the layout. A caller that needs the layout as well must call SetGUISteering itself.
    if (controller_connected) {
        ShowPanel(Panel_Left, false);
        ShowPanel(Panel_Right, false);
        return;
    }
    ShowPanel(Panel_Left, on);
    ShowPanel(Panel_Right, on);
    if (Level::GetDrivingMode() == 2) SetWheelVisible(on);
    // The layout has the last word on the wheel, which it sets again from the driving mode and
    // swheel_set. A caller that wants the wheel hidden must do so after this call.
    SetGUISteering();
}

void MainGameplay::SetWheelVisible(bool on) {
    if (!steering_wheel) return;
    steering_wheel->visible = on;
    // The wheel's flag alone draws nothing: its widgets follow it, so a hidden wheel neither covers
    // the view nor takes the touches meant for the steering buttons beside it.
    for (gw::Widget* w : steering_wheel->gameObject().getComponentsInChildren<gw::Widget>(true)) w->setVisible(on);
}

// Works the whole layout out afresh from the controller state, game mode, driving mode, vehicle id
// and action, so it can be called repeatedly. Call it after one of these changes. It also sets
// transmission_mode, on which the gear keys and the drive loop depend.
void MainGameplay::SetGUISteering() {
    Vehicle* v = (currVehicle >= 0 && currVehicle < static_cast<int>(vehicles.size())) ? vehicles[currVehicle].get() : nullptr;
    // -1 matches no machine below, so without a vehicle the driving layout appears and the machine
    // controls are hidden.
    const int id = v ? v->id : -1;
    const int mode = Level::GetGameMode();
    const int drivingMode = Level::GetDrivingMode();
    gw::Rigidbody* body = v ? v->getComponent<gw::Rigidbody>() : nullptr;

    auto wheel = [&](bool visible) { SetWheelVisible(visible); };
    // container_sliderpedals2 is not part of this helper; both places that call it hide that
    // container themselves.
    auto hideDriving = [&] {
        SetObjectActive(Container_SteeringButtons, false);
        wheel(false);
        SetObjectActive(btn_clutch, false);
        SetObjectActive(container_normalpedals, false);
        SetObjectActive(container_normalpedals2, false);
        SetObjectActive(container_sliderpedals, false);
    };

    if (controller_connected) {
        hideDriving();
        SetObjectActive(container_sliderpedals2, false);
    } else {
        // Action 0 is driving; another value means the machine is at work.
        if (!v || v->action == 0) {
            // 0 is tilt, 1 buttons, 2 wheel and 3 real. Another value leaves the steering widgets
            // as they were, though the pedals are still set below.
            switch (drivingMode) {
                case 0:
                    SetObjectActive(Container_SteeringButtons, false);
                    wheel(false);
                    SetObjectActive(btn_clutch, false);
                    break;
                case 1:
                    SetObjectActive(Container_SteeringButtons, true);
                    wheel(false);
                    SetObjectActive(btn_clutch, false);
                    break;
                case 2:
                    SetObjectActive(Container_SteeringButtons, false);
                    SetObjectActive(btn_clutch, false);
                    // Until swheel_set is true the wheel stays hidden, and each call restarts its
                    // wait. Afterwards it appears at once.
                    if (swheel_set) {
                        wheel(true);
                        if (steering_wheel) steering_wheel->swheel_mode = true;
                    } else {
                        wheel(false);
                        last_update_swheel = gw::Time::time();  // the loop shows it 2 s later
                    }
                    break;
                case 3:
                    SetObjectActive(Container_SteeringButtons, false);
                    wheel(false);
                    SetObjectActive(btn_clutch, true);
                    break;
                default: break;
            }
            const bool sliders = Level::GetSliderPedals() != 0;
            SetObjectActive(container_normalpedals, !sliders);
            SetObjectActive(container_normalpedals2, !sliders);
            SetObjectActive(container_sliderpedals, sliders);
            // The second slider group is for the real mode only, and only when slider pedals are
            // chosen.
            SetObjectActive(container_sliderpedals2, sliders && drivingMode == 3);
            // Releases a truck that was held still for crane work, once its action is back to 0.
            if (body) body->isKinematic = false;
            SetWidgetObjectActive(slider_unload_dump.get(), false);
            SetWidgetObjectActive(joystick_left_excavator.get(), false);
            SetWidgetObjectActive(joystick_right_excavator.get(), false);
            SetWidgetObjectActive(joystick_left_logtruck.get(), false);
            SetWidgetObjectActive(joystick_right_logtruck.get(), false);
            SetWidgetObjectActive(joystick_left_macara.get(), false);
            SetWidgetObjectActive(joystick_right_macara.get(), false);
            SetWidgetObjectActive(slider_garbage.get(), false);
            SetWidgetObjectActive(slider_towtruck.get(), false);
            // The bulldozer and the forklift keep their joystick while driving, so these two
            // depend on the id instead of being switched off.
            SetWidgetObjectActive(joystick_bulldozer.get(), id == 3);
            SetWidgetObjectActive(joystick_forklift.get(), id == 5);
        } else {
            // Working: the machine's controls replace the driving controls.
            bool on = false;
            // Shows or hides one machine control and notes in "on" whether one belongs to this
            // vehicle. In mode 0 with id 1 both excavator joysticks show, the dump slider hides
            // and "on" becomes true.
            auto work = [&](gw::Component* c, bool mine) {
                SetWidgetObjectActive(c, mine);
                on = on || mine;
            };
            // Each case lists the controls its mode can use, and the id picks among them. A mode
            // without a case leaves "on" false.
            switch (mode) {
                case 0:
                    work(slider_unload_dump.get(), id == 0);
                    work(joystick_left_excavator.get(), id == 1);
                    work(joystick_right_excavator.get(), id == 1);
                    break;
                case 1:
                    work(slider_unload_dump.get(), id == 2);
                    work(joystick_bulldozer.get(), id == 3);
                    break;
                case 2:
                    work(joystick_left_logtruck.get(), id == 4);
                    work(joystick_right_logtruck.get(), id == 4);
                    if (id == 4 && body) body->isKinematic = true;  // stands still while the crane works
                    break;
                case 4:
                    work(joystick_left_macara.get(), id == 7);
                    work(joystick_right_macara.get(), id == 7);
                    // The crane truck is fixed in place like the log truck, and the driving branch
                    // above frees it again.
                    if (id == 7 && body) body->isKinematic = true;
                    break;
                case 5: work(slider_garbage.get(), id == 8); break;
                case 7: work(slider_towtruck.get(), id == 10); break;
                default: break;
            }
            // The driving controls give way only if a machine control took their place; otherwise
            // the player would be left with neither.
            if (on) {
                hideDriving();
                SetObjectActive(container_sliderpedals2, false);
            }
        }
        // The job counter of the mode.
        SetWidgetObjectActive(progressbar_load_percent.get(), mode == 0);
        // Which counter shows depends on the mode alone, while the drive loop writes the numbers.
        // Modes 3 and 4 share the pallet counter.
        SetWidgetObjectActive(val_rocks.get(), mode == 1);
        SetWidgetObjectActive(val_logs.get(), mode == 2);
        SetWidgetObjectActive(val_pallets.get(), mode == 3 || mode == 4);
        SetWidgetObjectActive(val_garbages.get(), mode == 5);
        SetWidgetObjectActive(val_cements.get(), mode == 6);
        SetWidgetObjectActive(val_cars.get(), mode == 7);
        SetWidgetObjectActive(val_snow.get(), mode == 8);
    }

    // Transmission.
    gw::Drivetrain* dt = v && v->vehicleController ? v->vehicleController->drivetrain() : nullptr;
    // The real mode uses the H-shifter whatever gearbox is stored in the settings, and it is the
    // only one in which the drivetrain may stall.
    if (drivingMode == 3) {
        SetObjectActive(manual_gearbox, false);
        SetObjectActive(automatic_gearbox, false);
        SetObjectActive(hshifter_gearbox, true);
        transmission_mode = 2;
        if (dt) dt->canStall = true;
    } else {
        if (dt) dt->canStall = false;
        const int gear = Level::GetGear();
        // The stored setting doubles as the transmission mode: 0 is automatic and 1 manual. For
        // another value the gearbox objects and transmission_mode keep their last state.
        if (gear == 1 || gear == 0) {
            SetObjectActive(manual_gearbox, gear == 1);
            SetObjectActive(automatic_gearbox, gear == 0);
            SetObjectActive(hshifter_gearbox, false);
            transmission_mode = gear;
        }
    }
    // Both gear read-outs sit on one spot of the dashboard: only the one the gearbox writes shows.
    SetWidgetObjectActive(val_gear.get(), transmission_mode == 0);
    // With the H-shifter, transmission_mode is 2 and both read-outs are hidden.
    SetWidgetObjectActive(val_gear_man.get(), transmission_mode == 1);
}

void MainGameplay::SetVehicleGUI() {
    // Per vehicle id: blinkers, hazards, switch vehicle, work mode, unhook, dump picture, lever picture.
    static constexpr bool kButtons[12][7] = {
        {1, 1, 1, 1, 0, 1, 0},  // 0 dumper truck
        {0, 0, 1, 1, 0, 0, 1},  // 1 excavator
        {0, 0, 1, 1, 0, 1, 0},  // 2 cat-haul
        {0, 0, 1, 0, 0, 0, 1},  // 3 bulldozer
        {1, 1, 0, 1, 0, 0, 1},  // 4 log truck
        {0, 0, 1, 0, 0, 0, 0},  // 5 forklift
        {1, 1, 1, 1, 0, 1, 0},  // 6 flatbed
        {0, 0, 1, 1, 1, 0, 1},  // 7 crane
        {1, 1, 0, 1, 0, 0, 1},  // 8 garbage truck
        {1, 1, 0, 0, 0, 0, 0},  // 9 cement mixer
        {1, 1, 0, 1, 0, 0, 1},  // 10 tow truck
        {1, 1, 0, 0, 0, 0, 0},  // 11 snow plough
    };
    // Checks the index as well as the pointer, since the list may be empty or hold an empty slot;
    // the buttons then stay as they are.
    Vehicle* v = (currVehicle >= 0 && currVehicle < static_cast<int>(vehicles.size())) ? vehicles[currVehicle].get() : nullptr;
    if (!v) return;
    // The id is used as a row index, so it must lie within the twelve rows. An id of 12 is logged
    // and changes no button. A new vehicle id needs its own row and a wider limit here.
    if (v->id < 0 || v->id > 11) {
        gw::Log::warning("MainGameplay: vehicle id " + std::to_string(v->id) + " has no button set.");
        return;
    }
    // For the crane, id 7, the row gives no blinkers or hazards, but vehicle switch, work mode,
    // unhook and the lever picture.
    const bool* b = kButtons[v->id];
    SetObjectActive(btn_lightsswitch, true);
    SetObjectActive(btn_handbrake, true);
    // The first column serves both blinker buttons, so the seven columns set eight objects.
    SetObjectActive(btn_blinkerL, b[0]);
    SetObjectActive(btn_blinkerR, b[0]);
    SetObjectActive(btn_hazards, b[1]);
    SetObjectActive(btn_switchvehicle, b[2]);
    SetObjectActive(btn_action, b[3]);
    SetObjectActive(btn_unhook, b[4]);
    SetObjectActive(sprite_action_dump, b[5]);
    SetObjectActive(sprite_action_lever, b[6]);
    // Has to follow the table value, which it overrides: there is no switching in multiplayer,
    // whatever the row says.
    if (Level::multiplayer == 1) SetObjectActive(btn_switchvehicle, false);
}
