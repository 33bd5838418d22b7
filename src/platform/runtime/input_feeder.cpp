/*
 * Turns SDL events into calls on the input state and the UI. handleEvent() takes events one at a
 * time as they arrive, while update() passes on the accelerometer and then advances the state.
 * Positions are converted to drawable pixels with y pointing up, which needs the sizes from
 * setWindowSize(). The feeder owns the controllers and the sensor it opens, and remembers held
 * keys and active fingers so that it can release keys on focus loss and give touches small, stable
 * ids.
 */
#include "platform/runtime/input_feeder.h"

#include <algorithm>
#include <vector>

#include <SDL.h>

#include "platform/engine/log.h"
#include "platform/input/input.h"
#include "platform/ui/ui_root.h"

namespace gw {

namespace {

// Controller buttons in the usual desktop numbering of "joystick button N".
int buttonNumber(int sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A: return 0;
        case SDL_CONTROLLER_BUTTON_B: return 1;
        case SDL_CONTROLLER_BUTTON_X: return 2;
        case SDL_CONTROLLER_BUTTON_Y: return 3;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 4;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 5;
        case SDL_CONTROLLER_BUTTON_BACK: return 6;
        case SDL_CONTROLLER_BUTTON_START: return 7;
        case SDL_CONTROLLER_BUTTON_GUIDE: return 8;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 9;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 10;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return 11;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 12;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 13;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 14;
        default: return -1;
    }
}

// Not a plain offset: SDL counts left, middle, right, whereas here right is 1 and middle is 2. A
// result of -1 means the button is ignored.
int mouseButton(int sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        default: return -1;
    }
}

}  // namespace

std::string InputFeeder::keyName(int k) {
    // SDL key codes for letters and digits are their ASCII characters, so the code is the name.
    if (k >= SDLK_a && k <= SDLK_z) return std::string(1, static_cast<char>(k));
    if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>(k));
    if (k >= SDLK_F1 && k <= SDLK_F12) return "f" + std::to_string(k - SDLK_F1 + 1);
    // A range of its own, because SDL's codes for F13 and up do not follow on from F12. F14 gives
    // 1 + 13, "f14".
    if (k >= SDLK_F13 && k <= SDLK_F15) return "f" + std::to_string(k - SDLK_F13 + 13);
    // Keypad 0 comes after 9 in SDL's order, so it is handled in the switch and not in this range.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return "[" + std::to_string(k - SDLK_KP_1 + 1) + "]";
    switch (k) {
        case SDLK_KP_0: return "[0]";
        case SDLK_KP_PLUS: return "[+]";
        case SDLK_KP_MINUS: return "[-]";
        case SDLK_KP_MULTIPLY: return "[*]";
        case SDLK_KP_DIVIDE: return "[/]";
        case SDLK_KP_PERIOD: return "[.]";
        case SDLK_KP_ENTER: return "enter";
        case SDLK_ESCAPE: return "escape";
        case SDLK_SPACE: return "space";
        case SDLK_RETURN: return "return";
        case SDLK_TAB: return "tab";
        case SDLK_BACKSPACE: return "backspace";
        case SDLK_DELETE: return "delete";
        case SDLK_INSERT: return "insert";
        case SDLK_HOME: return "home";
        case SDLK_END: return "end";
        case SDLK_PAGEUP: return "page up";
        case SDLK_PAGEDOWN: return "page down";
        case SDLK_UP: return "up";
        case SDLK_DOWN: return "down";
        case SDLK_LEFT: return "left";
        case SDLK_RIGHT: return "right";
        case SDLK_LSHIFT: return "left shift";
        case SDLK_RSHIFT: return "right shift";
        case SDLK_LCTRL: return "left ctrl";
        case SDLK_RCTRL: return "right ctrl";
        case SDLK_LALT: return "left alt";
        case SDLK_RALT: return "right alt";
        case SDLK_LGUI: return "left cmd";
        case SDLK_RGUI: return "right cmd";
        case SDLK_CAPSLOCK: return "caps lock";
        case SDLK_MINUS: return "-";
        case SDLK_EQUALS: return "=";
        case SDLK_LEFTBRACKET: return "[";
        case SDLK_RIGHTBRACKET: return "]";
        case SDLK_BACKSLASH: return "\\";
        case SDLK_SEMICOLON: return ";";
        case SDLK_QUOTE: return "'";
        case SDLK_COMMA: return ",";
        case SDLK_PERIOD: return ".";
        case SDLK_SLASH: return "/";
        case SDLK_BACKQUOTE: return "`";
        case SDLK_PAUSE: return "pause";
        case SDLK_PRINTSCREEN: return "print screen";
        case SDLK_SCROLLLOCK: return "scroll lock";
        case SDLK_NUMLOCKCLEAR: return "numlock";
        case SDLK_MENU: return "menu";
        default: return "";
    }
}

InputFeeder::InputFeeder(InputState& state) : state_(state) {
    // SDL must be initialised before the feeder is built; a subsystem that is not running is
    // skipped here.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_IsGameController(i)) openController(i);
    }
    if (SDL_WasInit(SDL_INIT_SENSOR)) {
        for (int i = 0; i < SDL_NumSensors(); ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                sensor_ = SDL_SensorOpen(i);
                // The first accelerometer that opens is used; one that fails to open lets the
                // search go on.
                if (sensor_) {
                    Log::info(std::string("Input: tilt from the accelerometer \"") + SDL_SensorGetName(sensor_) + "\".");
                    break;
                }
            }
    }
    if (!sensor_) state_.clearSensor();
    publishJoysticks();
}

// Closes SDL handles, so the feeder has to go before SDL itself is shut down.
InputFeeder::~InputFeeder() {
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
    if (sensor_) SDL_SensorClose(sensor_);
    state_.clearSensor();
    state_.setJoysticks({});
}

void InputFeeder::setWindowSize(glm::ivec2 windowSize, glm::ivec2 drawableSize) {
    // At least 1 in each direction, since toScreen() divides by the window size.
    window_ = glm::max(windowSize, glm::ivec2(1));
    drawable_ = glm::max(drawableSize, glm::ivec2(1));
    state_.setScreenSize(drawable_.x, drawable_.y);
    UIRoot::setScreenSize(Vec2(drawable_));
}

// SDL gives mouse positions in window units from the top left. With a window of 800x600 and a
// drawable of 1600x1200, (100, 50) becomes (200, 1100).
glm::vec2 InputFeeder::toScreen(float x, float y) const {
    const glm::vec2 k = glm::vec2(drawable_) / glm::vec2(window_);
    return {x * k.x, static_cast<float>(drawable_.y) - y * k.y};
}

void InputFeeder::openController(int deviceIndex) {
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        Log::warning(std::string("Input: controller ") + std::to_string(deviceIndex) + " could not be opened: " +
                     SDL_GetError());
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    // SDL also announces controllers that were already there at start-up, so one may be opened
    // twice. SDL counts the opens, and this close gives back the extra one while the stored handle
    // stays usable.
    if (controllers_.count(id)) {
        SDL_GameControllerClose(c);
        return;
    }
    controllers_[id] = c;
    const char* name = SDL_GameControllerName(c);
    Log::info(std::string("Input: controller connected: ") + (name ? name : "unnamed"));
}

// Takes the instance id, which stays with a device while it is connected, unlike the device index
// that openController() takes. An unknown id is ignored.
void InputFeeder::closeController(std::int32_t id) {
    auto it = controllers_.find(id);
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(it->second);
    controllers_.erase(it);
}

// Sends the whole list again after each change, with a placeholder for a controller that has no
// name.
void InputFeeder::publishJoysticks() {
    std::vector<std::string> names;
    for (auto& [id, c] : controllers_) {
        const char* n = SDL_GameControllerName(c);
        names.emplace_back(n ? n : "Controller");
    }
    state_.setJoysticks(std::move(names));
}

// Maps SDL's pair of touch device and finger to a small id. Only a finger going down may create
// one; for an unknown finger that moves or lifts the result is -1 and the event is dropped.
int InputFeeder::fingerFor(std::int64_t touchId, std::int64_t fingerId, bool create) {
    const auto key = std::make_pair(touchId, fingerId);
    auto it = fingers_.find(key);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    // Small ids, reused once free, as touch screens report them.
    int id = 1;
    // Entries are not ordered by id, so the scan starts over after each clash. With 1 and 3 in
    // use, 1 clashes, 2 does not, and 2 is taken.
    for (bool taken = true; taken; ) {
        taken = false;
        for (auto& [k, v] : fingers_)
            if (v == id) {
                taken = true;
                ++id;
                break;
            }
    }
    fingers_[key] = id;
    return id;
}

// Returns true for events that are dealt with here, even when they are ignored on purpose, and
// false for those the caller may still want to act on.
bool InputFeeder::handleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const std::string name = keyName(e.key.keysym.sym);
            // Auto-repeats do not reach the key state, so a held key counts as one press.
            if (!name.empty() && !(down && e.key.repeat)) {
                state_.setKey(name, down);
                if (down)
                    heldKeys_.insert(name);
                else
                    heldKeys_.erase(name);
            }
            // The UI does get the repeats, so holding Backspace goes on deleting. The same press
            // reaches both the key state and the UI.
            if (down) {
                UIKey k = UIKey::None;
                switch (e.key.keysym.sym) {
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER: k = UIKey::Enter; break;
                    case SDLK_BACKSPACE: k = UIKey::Backspace; break;
                    case SDLK_DELETE: k = UIKey::Delete; break;
                    case SDLK_ESCAPE: k = UIKey::Escape; break;
                    case SDLK_TAB: k = UIKey::Tab; break;
                    case SDLK_LEFT: k = UIKey::Left; break;
                    case SDLK_RIGHT: k = UIKey::Right; break;
                    case SDLK_UP: k = UIKey::Up; break;
                    case SDLK_DOWN: k = UIKey::Down; break;
                    case SDLK_HOME: k = UIKey::Home; break;
                    case SDLK_END: k = UIKey::End; break;
                    default: break;
                }
                if (k != UIKey::None) UICamera::injectKey(k);
            }
            return true;
        }
        case SDL_TEXTINPUT:
            UICamera::injectText(e.text.text);
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;  // the touch itself is fed below
            state_.setMousePosition(toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            // The position goes first, so the press is registered where the click happened and not
            // at the last motion event.
            state_.setMousePosition(toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            const int b = mouseButton(e.button.button);
            if (b >= 0) state_.setMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
            // A flipped wheel reports its values with the opposite sign; this turns them back.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            state_.addMouseScroll(Vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)) * flip);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions run from 0 to 1 with y down. On a drawable of 1080x1920, (0.25,
            // 0.1) becomes (270, 1728).
            const Vec2 pos(e.tfinger.x * static_cast<float>(drawable_.x),
                           (1.0f - e.tfinger.y) * static_cast<float>(drawable_.y));
            const int id = fingerFor(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) return true;
            if (e.type == SDL_FINGERDOWN) {
                state_.beginTouch(id, pos);
            } else if (e.type == SDL_FINGERMOTION) {
                state_.moveTouch(id, pos);
            } else {
                // Moves to the lift point before ending, so the touch finishes where the finger
                // left. Erasing the entry then frees the id for the next finger.
                state_.moveTouch(id, pos);
                state_.endTouch(id);
                fingers_.erase({e.tfinger.touchId, e.tfinger.fingerId});
            }
            return true;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For this event SDL's which is a device index; for the removal below it is an
            // instance id. The two must not be mixed.
            openController(e.cdevice.which);
            publishJoysticks();
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            closeController(e.cdevice.which);
            publishJoysticks();
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int n = buttonNumber(e.cbutton.button);
            if (n < 0) return true;
            // The name does not say which controller it came from, so the same button on two
            // controllers shares one key.
            const std::string name = "joystick button " + std::to_string(n);
            state_.setKey(name, e.type == SDL_CONTROLLERBUTTONDOWN);
            if (e.type == SDL_CONTROLLERBUTTONDOWN)
                heldKeys_.insert(name);
            else
                heldKeys_.erase(name);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const char* axis = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis));
            if (!axis) return true;
            float v = static_cast<float>(e.caxis.value) / 32767.0f;
            // The raw range is -32768 to 32767, so full negative deflection would come out
            // slightly below -1.
            v = std::clamp(v, -1.0f, 1.0f);
            state_.setControllerAxis(axis, v);
            return true;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Releases that happen while another window has focus never reach us: let go of all.
                for (const auto& k : heldKeys_) state_.setKey(k, false);
                // The held set includes controller buttons, so they are let go as well.
                heldKeys_.clear();
                // Covers the five numbers mouseButton() can return. Mouse buttons are not tracked,
                // so all are released, pressed or not.
                for (int b = 0; b < 5; ++b) state_.setMouseButton(b, false);
            }
            return false;
        default:
            return false;
    }
}

void InputFeeder::update(float dt) {
    if (sensor_) {
        float v[3] = {0, 0, 0};
        // Zero means success. After a failed read the state keeps the last acceleration it was
        // given.
        if (SDL_SensorGetData(sensor_, v, 3) == 0) {
            // SDL reports the reaction to gravity in m/s^2; the facade wants gravity itself in g.
            state_.setAcceleration(Vec3(-v[0], -v[1], -v[2]) / SDL_STANDARD_GRAVITY);
        }
    }
    // Runs with or without a sensor, and after the reading, so the state advances with this
    // frame's acceleration.
    state_.update(dt);
}

}  // namespace gw
