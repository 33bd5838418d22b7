// Destinations of the level: which destination point is shown and given to the minimap. The result,
// stars and rewards come with the drive-result work.

#include "core/fly_panel.h"
#include "core/level.h"
#include "core/main_gameplay.h"
#include "core/map_level.h"
#include "core/popup.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/widget.h"
#include "traffic/minimap.h"
#include "vehicle/player/vehicle.h"
#include "vehicle/player/vehicle_controller.h"

void MainGameplay::SetNextDestination() {
    if (!maplevel) return;  // free ride: no destinations
    auto& points = maplevel->DestinationPoints;
    const int mode = Level::GetGameMode();
    if (Level::multiplayer == 1) {
        for (auto& p : points)
            if (p) p->gameObject().setActive(false);
        const bool guest0 = mode == 0 && Level::host != 1;
        if (guest0 || mode == 1 || mode == 2 || mode == 3 || mode == 4 || mode == 6) SetMPDest(0);
        return;
    }
    ++curr_destination;
    // The garbage and tow jobs keep earlier points on; the snow plough shows none.
    if (mode != 5 && mode != 7)
        for (auto& p : points)
            if (p) p->gameObject().setActive(false);
    if (mode == 8) return;
    if (curr_destination < 0 || curr_destination >= static_cast<int>(points.size()) || !points[curr_destination]) {
        gw::Log::warning("MainGameplay: the level has no destination point " + std::to_string(curr_destination) + ".");
        return;
    }
    gw::Transform* t = points[curr_destination].get();
    t->gameObject().setActive(true);
    if (minimap) minimap->NewDestination(t->position());
}

void MainGameplay::SetMPDest(int d) {
    if (!maplevel) return;
    auto& points = maplevel->DestinationPoints;
    if (d < 0 || d >= static_cast<int>(points.size()) || !points[d]) {
        gw::Log::warning("MainGameplay: the level has no destination point " + std::to_string(d) + ".");
        return;
    }
    points[d]->gameObject().setActive(true);
    if (minimap) minimap->NewDestination(points[d]->position());
}

void MainGameplay::WinFail(bool win) {
    if (win_or_fail) return;  // the result is shown once per drive
    win_or_fail = true;
    // Minimal until the result work lands: the result panel comes up and the driven vehicle stops.
    gw::Log::info(std::string("MainGameplay: drive ") + (win ? "won" : "lost") + " after " +
                  std::to_string(total_played_seconds) + " s.");
    HideMainPanels(false);
    if (Panel_Winfail) Panel_Winfail->Show(true);
    if (Vehicle* v = CurrentVehicle()) {
        if (v->rigidbody) {
            v->rigidbody->setVelocity(gw::Vec3(0));
            v->rigidbody->isKinematic = true;
        }
        if (VehicleController* vc = v->vehicleController.get()) {
            vc->brakeValue = 1.f;
            vc->handbrakeValue = 1.f;
            vc->gas = 0.f;
        }
    }
}

void MainGameplay::MissionFailed() {
    if (win_or_fail) return;
    if (Panels_Messages.size() > 15 && Panels_Messages[15]) Panels_Messages[15]->Show(true);
    else gw::Log::warning("MainGameplay: no message panel 15 for the roll-over.");
    GameFailed = true;
    gw::AudioListener::setPause(true);
    if (transition) transition->gameObject().setActive(false);
    HideMainPanels(false);
    StartStopEngine(true);
    if (popup) popup->HideWhenPaused();
}

void MainGameplay::PopupXP(const std::string& s, int xp) {
    if (popup) popup->PopupText(s + "\n+" + std::to_string(xp), Popup::Red);
    Level::SetTotalXP(Level::GetTotalXP() + xp);
}
