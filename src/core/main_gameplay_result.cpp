// Destinations of the level: which destination point is shown and given to the minimap. The result,
// stars and rewards come with the drive-result work.

#include "core/level.h"
#include "core/main_gameplay.h"
#include "core/map_level.h"
#include "platform/engine/log.h"
#include "traffic/minimap.h"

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
