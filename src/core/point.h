#pragma once
// A checkpoint or drop-point marker: hidden on arrival, shown again a little after the vehicle leaves.

#include "platform/engine/game_object.h"

class Point : public gw::Behaviour {
public:
    gw::Ref<gw::GameObject> to_hide;  // the marker's visible part
    float last_update = 0.f;          // game time of the last Unhide
    bool unhide = false;              // a re-show is pending
    int message_id = -1;              // message panel to show on arrival; -1 none
    int required_vehicle_id = -1;     // vehicle id that must arrive; -1 any

    // How long after leaving the marker comes back, in seconds of game time.
    static constexpr float kReturnDelay = 3.f;

    void Hide();
    // Schedules the re-show; a second call restarts the delay.
    void Unhide();

    void lateUpdate() override;
    void visit(gw::FieldVisitor& v) override;
};
