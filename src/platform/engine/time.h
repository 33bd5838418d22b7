#pragma once
// The game clock of the current engine. In a physics step deltaTime() reads the fixed step.

namespace gw {

struct TimeState {
    double time = 0;          // scaled game clock
    double unscaledTime = 0;  // real time since start
    double fixedTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.035f;
    float timeScale = 1;
    float maximumDeltaTime = 1.f / 3.f;  // a long frame is cut to this before scaling
    int maxStepsPerFrame = 8;
    int frameCount = 0;
    bool inFixedStep = false;
};

class Time {
public:
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float step);
    static float fixedTime();
    static float timeScale();
    static void setTimeScale(float scale);
    static int frameCount();
    static float realtimeSinceStartup() { return unscaledTime(); }
};

}  // namespace gw
