#pragma once
// The input facade the game reads: touches (the mouse acts as a touch on the desktop), tilt, named
// axes, keys, mouse and game controllers. The window layer feeds it each frame; tests inject directly
// through InputState (below).

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace gw {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0};  // screen pixels, origin bottom-left
    Vec2 deltaPosition{0};
    int tapCount = 1;
};

class Input {
public:
    // ---- reading (game code)
    static int touchCount();
    static Touch getTouch(int index);  // a default touch (logged) when index is out of range
    static const std::vector<Touch>& touches();
    static Vec3 acceleration();  // device tilt; about (0, 0, -1) when lying flat
    static float getAxis(std::string_view name);  // "Horizontal", "Vertical", "CamX", "CamY", "Mouse X", ...
    static float getAxisRaw(std::string_view name);
    static bool getKey(std::string_view key);      // held: "escape", "a", "f9", "1", "left alt", "space", ...
    static bool getKeyDown(std::string_view key);  // pressed this frame
    static bool getKeyUp(std::string_view key);    // released this frame
    static bool getMouseButton(int button);        // 0 left, 1 right, 2 middle
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    static Vec2 mousePosition();  // screen pixels, origin bottom-left
    static Vec2 mouseScrollDelta();  // wheel notches this frame (y is the usual wheel)
    static Vec2 screenSize();
    static std::vector<std::string> getJoystickNames();  // connected game controllers
    static bool anyKey();       // a key or mouse button held
    static bool anyKeyDown();   // a key or mouse button pressed this frame
    // True for the key names this facade knows ("a".."z", "0".."9", "f1".."f15", "escape", ...,
    // "joystick button 0".."joystick button 19"). Unknown names read as not held, with one log line.
    static bool isKnownKey(std::string_view key);
};

// The screen (window) size in pixels; the window layer sets it, cameras and the UI read it.
class Screen {
public:
    static int width();
    static int height();
    static void setSize(int width, int height);  // non-positive sizes are refused with a log line
};

// One named axis. Its value is the largest in magnitude of its sources: keys (smoothed for getAxis,
// -1/0/1 for getAxisRaw), a controller axis (dead zone, scale, optional inversion) and a mouse
// motion ("x", "y" in pixels this frame, "wheel" in notches) times its scale.
struct AxisBinding {
    std::string name;
    std::vector<std::string> negativeKeys;
    std::vector<std::string> positiveKeys;
    float gravity = 3.f;      // units per second back to 0 when no key is held
    float sensitivity = 3.f;  // units per second toward the held direction
    bool snap = true;         // jump to 0 when the opposite direction is pressed
    std::string controllerAxis;  // "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger" or ""
    bool invert = false;         // controller and mouse sources negated
    float deadZone = 0.19f;      // controller values within this read as 0; the rest rescaled to 0..1
    std::string mouseAxis;       // "x", "y", "wheel" or ""
    float scale = 1.f;           // controller and mouse multiplier
};

// Injection side: the window layer (and tests) write events here, then call update(dt) once per frame
// before the engine steps. Between two updates every press, release and touch change is collected;
// update() publishes them as this frame's state, so a press and release inside one frame still reads
// as down and up.
class InputState {
public:
    static InputState& global();

    // Keys by name, case-insensitive ("left shift", "a", "return").
    void setKey(std::string_view name, bool down);
    void setMouseButton(int button, bool down);  // 0..6
    void setMousePosition(Vec2 pos);             // pixels, origin bottom-left
    void addMouseScroll(Vec2 notches);
    // When set (the default), the left mouse button acts as touch kMouseFingerId.
    void setMouseActsAsTouch(bool on) { mouseAsTouch_ = on; }
    static constexpr int kMouseFingerId = 0;

    // Touches by finger id. tapCount 0 counts taps itself (a begin within 0.3 s and 40 px of the last
    // tap's end counts one more).
    void beginTouch(int fingerId, Vec2 pos, int tapCount = 0);
    void moveTouch(int fingerId, Vec2 pos);
    void endTouch(int fingerId, bool cancelled = false);

    // A tilt sensor's reading (in g). Without one, tilt comes from the tilt keys (see setTiltKeys).
    void setAcceleration(Vec3 g);
    void clearSensor();
    bool hasSensor() const { return hasSensor_; }
    // Keys that tilt the virtual device left/right (x) when no sensor is present, and how far.
    void setTiltKeys(std::vector<std::string> left, std::vector<std::string> right, float amount = 0.5f);

    void setJoysticks(std::vector<std::string> names);
    // A controller axis -1..1 (y axes down-positive, as controllers report them; triggers 0..1).
    void setControllerAxis(std::string_view axis, float value);

    void setScreenSize(int width, int height) { Screen::setSize(width, height); }

    // Publishes the collected events as this frame's state and advances smoothing by dt (real seconds).
    void update(float dt);
    // Back to no keys, touches, controllers or sensor, and the default bindings (tests).
    void reset();

    // ---- axis table; content or code may change it
    const std::vector<AxisBinding>& bindings() const { return bindings_; }
    // Replaces the binding of that name or adds it.
    void setBinding(const AxisBinding& b);
    const AxisBinding* binding(std::string_view name) const;
    void resetBindings();
    // {"axes": [{"name": "Horizontal", "negative": ["a", "left"], "positive": ["d"], "gravity": 3,
    //   "sensitivity": 3, "snap": true, "controller": "leftx", "invert": false, "dead": 0.19,
    //   "mouse": "", "scale": 1}]}: each named axis replaces or adds a binding. False (logged) on errors,
    // and then nothing changes.
    bool loadBindings(const std::string& json, const std::string& sourceName = "<text>");
    // content/input/axes.json when present.
    bool loadBindingsFile();

private:
    friend class Input;
    InputState();
    struct PendingTouch {
        Vec2 pos{0};
        int tapCount = 1;
        bool isNew = true;
        bool ended = false;
        bool cancelled = false;
    };
    struct AxisValue {
        float smoothed = 0;
    };
    float axis(std::string_view name, bool raw) const;
    float keyRaw(const AxisBinding& b) const;
    float otherSources(const AxisBinding& b) const;
    bool held(const std::string& key) const { return held_.count(key) > 0; }

    // published frame state
    std::set<std::string> held_, down_, up_;
    bool mouseHeld_[7] = {}, mouseDown_[7] = {}, mouseUp_[7] = {};
    Vec2 mousePos_{0}, mouseDelta_{0}, scroll_{0};
    std::vector<Touch> touches_;
    Vec3 accel_{0, 0, -1};

    // collected since the last update
    std::set<std::string> pendHeld_, pendDown_, pendUp_;
    bool pendMouseHeld_[7] = {}, pendMouseDown_[7] = {}, pendMouseUp_[7] = {};
    Vec2 pendMousePos_{0}, pendScroll_{0};
    std::map<int, PendingTouch> pendTouches_;
    std::map<int, Vec2> lastPos_;  // touch positions published last frame
    bool mouseAsTouch_ = true;
    bool mouseSeen_ = false;

    bool hasSensor_ = false;
    Vec3 sensor_{0, 0, -1};
    std::vector<std::string> tiltLeft_, tiltRight_;
    float tiltAmount_ = 0.5f;
    float keyTilt_ = 0;

    std::vector<std::string> joysticks_;
    std::map<std::string, float, std::less<>> controller_;
    std::vector<AxisBinding> bindings_;
    std::map<std::string, AxisValue, std::less<>> values_;

    double clock_ = 0;
    double lastTapTime_ = -1e9;
    Vec2 lastTapPos_{0};
    int lastTapCount_ = 0;
};

}  // namespace gw
