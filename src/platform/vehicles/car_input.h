#pragma once
// The controls a car asks its input hook for once per frame, and the smoothing that turns stepped
// requests (buttons, keys) into ramps.

namespace gw {

struct CarInput {
    float throttle = 0;        // 0..1
    float brake = 0;           // 0..1
    float steering = 0;        // -1 (left) .. 1 (right)
    float handbrake = 0;       // 0..1
    float clutch = 0;          // pedal: 0 released .. 1 pressed
    bool startEngine = false;  // starter held
    int targetGear = 1;        // gear number to engage; preset to the present gear
};

// Moves `current` towards `target` over one frame of `dt` seconds. Moving away from zero (pressing)
// covers the range 0..1 in `pressTime` seconds, moving towards zero (releasing) in `releaseTime`; a
// time of 0 or less jumps. Crossing zero releases first, then presses with the rest of the frame.
float smoothControl(float current, float target, float pressTime, float releaseTime, float dt);

}  // namespace gw
