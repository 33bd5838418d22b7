#pragma once
// The input facade the game reads: touches (the mouse acts as a touch on the desktop), tilt, named
// axes, keys, mouse and game controllers. The window layer feeds it each frame; tests inject directly.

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
    static Touch getTouch(int index);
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
    static Vec2 screenSize();
    static std::vector<std::string> getJoystickNames();  // connected game controllers
    static bool anyKey();
};

}  // namespace gw
