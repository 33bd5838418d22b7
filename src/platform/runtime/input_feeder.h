#pragma once
// SDL events into the input facade (InputState) and the UI: keys by the facade's names, the mouse
// (which the facade turns into a touch), real touches, game controllers through SDL's controller
// mappings, an accelerometer when the device has one, typed text and editing keys for text fields,
// and the window size as the screen size.
//
// Positions reach the facade in drawable pixels with the origin at the bottom-left, so on high-DPI
// screens SDL's window coordinates are scaled by drawableSize / size.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include <glm/glm.hpp>

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Sensor;

namespace gw {

class InputState;

class InputFeeder {
public:
    // Opens the controllers and the accelerometer already connected when SDL's subsystems are up.
    explicit InputFeeder(InputState& state);
    ~InputFeeder();
    InputFeeder(const InputFeeder&) = delete;
    InputFeeder& operator=(const InputFeeder&) = delete;

    // The window's size in SDL units and in drawable pixels (they differ on high-DPI screens).
    void setWindowSize(glm::ivec2 windowSize, glm::ivec2 drawableSize);
    // Feeds one event; returns true when it was input (consumed here).
    bool handleEvent(const SDL_Event& event);
    // Reads the accelerometer, then publishes the frame's input (InputState::update).
    void update(float dt);

    // The facade's name of an SDL key, or "" for keys it has no name for.
    static std::string keyName(int sdlKeycode);
    // Window coordinates to facade pixels (drawable, origin bottom-left).
    glm::vec2 toScreen(float windowX, float windowY) const;

    int controllerCount() const { return static_cast<int>(controllers_.size()); }
    bool hasAccelerometer() const { return sensor_ != nullptr; }

private:
    void openController(int deviceIndex);
    void closeController(std::int32_t instanceId);
    void publishJoysticks();
    int fingerFor(std::int64_t touchId, std::int64_t fingerId, bool create);

    InputState& state_;
    glm::ivec2 window_{1280, 720};
    glm::ivec2 drawable_{1280, 720};
    std::map<std::int32_t, _SDL_GameController*> controllers_;  // by joystick instance id
    _SDL_Sensor* sensor_ = nullptr;
    std::map<std::pair<std::int64_t, std::int64_t>, int> fingers_;
    std::set<std::string> heldKeys_;  // released on focus loss
    int nextFinger_ = 1;  // 0 is the mouse's touch
};

}  // namespace gw
