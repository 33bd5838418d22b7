/*
 * Gathers input events and publishes them as a steady picture for one frame. The setters of
 * InputState write pending values; update copies these into the published ones, works out touch
 * phases, tilt and smoothed axes, and the static Input functions read the result from the global
 * InputState. Events must therefore be fed first, then update called once per frame, then Input
 * read. Key and controller names are lowered on the way in and on lookup, so their case does not
 * matter, while axis names are compared exactly. Screen keeps the size that Input reports.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/engine/resource_path.h"

namespace gw {
namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char may hold for bytes above 127.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Built at the first call and shared afterwards. Names are stored in lower case, so callers must
// pass them through lower before looking them up.
const std::set<std::string>& knownKeys() {
    static const std::set<std::string> keys = [] {
        std::set<std::string> k;
        for (char c = 'a'; c <= 'z'; ++c) k.insert(std::string(1, c));
        for (char c = '0'; c <= '9'; ++c) {
            k.insert(std::string(1, c));
            k.insert("[" + std::string(1, c) + "]");  // keypad
        }
        for (int i = 1; i <= 15; ++i) k.insert("f" + std::to_string(i));
        for (int i = 0; i < 20; ++i) k.insert("joystick button " + std::to_string(i));
        for (const char* n : {"escape", "space", "return", "enter", "tab", "backspace", "delete", "insert", "home",
                              "end", "page up", "page down", "up", "down", "left", "right", "left shift",
                              "right shift", "left ctrl", "right ctrl", "left alt", "right alt", "left cmd",
                              "right cmd", "caps lock", "-", "=", "[", "]", "\\", ";", "'", ",", ".", "/", "`",
                              "[+]", "[-]", "[*]", "[/]", "[.]", "pause", "print screen", "scroll lock",
                              "numlock", "menu"})
            k.insert(n);
        return k;
    }();
    return keys;
}

// Unknown names are programming or content errors; say so once per name.
void warnUnknownKey(const std::string& key) {
    // Queries usually repeat every frame; the set keeps one wrong name from filling the log.
    static std::set<std::string> warned;
    if (warned.insert(key).second) Log::warning("Input: unknown key name \"" + key + "\".");
}

void warnUnknownAxis(std::string_view name) {
    static std::set<std::string, std::less<>> warned;
    if (warned.insert(std::string(name)).second) Log::warning("Input axis " + std::string(name) + " is not set up.");
}

// Fields not assigned here keep AxisBinding's own defaults. The list reaches bindings_ through
// setBinding, as loaded bindings do.
std::vector<AxisBinding> defaultBindings() {
    std::vector<AxisBinding> out;
    AxisBinding h;
    h.name = "Horizontal";
    h.negativeKeys = {"a", "left"};
    h.positiveKeys = {"d", "right"};
    h.controllerAxis = "leftx";
    out.push_back(h);
    AxisBinding v;
    v.name = "Vertical";
    v.negativeKeys = {"s", "down"};
    v.positiveKeys = {"w", "up"};
    v.controllerAxis = "lefty";
    v.invert = true;  // controllers report y down-positive; the axis reads up as positive
    out.push_back(v);
    AxisBinding cx;
    cx.name = "CamX";
    cx.controllerAxis = "rightx";
    out.push_back(cx);
    AxisBinding cy;
    cy.name = "CamY";
    cy.controllerAxis = "righty";
    cy.invert = true;
    out.push_back(cy);
    for (auto [name, src] : {std::pair{"Mouse X", "x"}, std::pair{"Mouse Y", "y"}, std::pair{"Mouse ScrollWheel", "wheel"}}) {
        AxisBinding m;
        m.name = name;
        m.mouseAxis = src;
        // Turns pointer units into axis values: a move of 30 units in one frame reads as 3.0.
        // Mouse axes are not clamped to -1..1.
        m.scale = 0.1f;
        m.deadZone = 0;
        out.push_back(m);
    }
    return out;
}

// Picks by magnitude and keeps the sign, so axis sources compete instead of adding up: 0.5 and
// -0.8 give -0.8. On a tie the first argument wins, so 1 and -1 give 1.
float largest(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

int g_screenW = 1280, g_screenH = 720;

}  // namespace

// ---- Screen -----------------------------------------------------------------------------------------

int Screen::width() { return g_screenW; }
int Screen::height() { return g_screenH; }
// A zero or negative size is refused and the previous one stays, so width and height remain
// positive for callers that divide by them.
void Screen::setSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::error("Screen: refused size " + std::to_string(width) + "x" + std::to_string(height) + ".");
        return;
    }
    g_screenW = width;
    g_screenH = height;
}

// ---- InputState -------------------------------------------------------------------------------------

InputState::InputState() { reset(); }

InputState& InputState::global() {
    static InputState s;
    return s;
}

// Clears pending and published state together; otherwise the next update would bring old input
// back. A key still physically down counts as released, without an up event, until setKey reports
// it down again.
void InputState::reset() {
    held_.clear();
    down_.clear();
    up_.clear();
    pendHeld_.clear();
    pendDown_.clear();
    pendUp_.clear();
    for (int i = 0; i < 7; ++i)
        mouseHeld_[i] = mouseDown_[i] = mouseUp_[i] = pendMouseHeld_[i] = pendMouseDown_[i] = pendMouseUp_[i] = false;
    mousePos_ = mouseDelta_ = scroll_ = pendMousePos_ = pendScroll_ = Vec2(0);
    mouseSeen_ = false;
    touches_.clear();
    pendTouches_.clear();
    lastPos_.clear();
    mouseAsTouch_ = true;
    hasSensor_ = false;
    // Gravity straight along -z, the same vector update computes for a key tilt of 0.
    sensor_ = accel_ = Vec3(0, 0, -1);
    tiltLeft_ = {"left"};
    tiltRight_ = {"right"};
    tiltAmount_ = 0.5f;
    keyTilt_ = 0;
    joysticks_.clear();
    controller_.clear();
    values_.clear();
    clock_ = 0;
    // Far enough in the past that the first touch after a reset cannot count as a follow-up tap.
    lastTapTime_ = -1e9;
    lastTapCount_ = 0;
    resetBindings();
}

// An edge is recorded only when the held set really changes, so system key repeat gives a single
// down, and a release without a press gives nothing. A press and release between two updates
// leaves both edges set though the key is no longer held, so a quick tap is not lost.
void InputState::setKey(std::string_view name, bool down) {
    std::string k = lower(name);
    if (down) {
        if (pendHeld_.insert(k).second) pendDown_.insert(k);
    } else {
        if (pendHeld_.erase(k)) pendUp_.insert(k);
    }
}

void InputState::setMouseButton(int button, bool down) {
    if (button < 0 || button >= 7) {
        Log::warning("Input: mouse button " + std::to_string(button) + " ignored.");
        return;
    }
    // Both edge tests compare with the old held value, so they must run before it is overwritten
    // below.
    if (down && !pendMouseHeld_[button]) pendMouseDown_[button] = true;
    if (!down && pendMouseHeld_[button]) pendMouseUp_[button] = true;
    const bool was = pendMouseHeld_[button];
    pendMouseHeld_[button] = down;
    // The left button also acts as a finger. The touch starts at the pending pointer position, so
    // feed the position before the press. The was test keeps a repeated press from restarting the
    // touch.
    if (button == 0 && mouseAsTouch_ && was != down) {
        if (down)
            beginTouch(kMouseFingerId, pendMousePos_);
        else
            endTouch(kMouseFingerId);
    }
}

// Later positions in a frame replace earlier ones, and update measures from the last published
// one: from 100, events at 110 and 130 give a delta of 30.
void InputState::setMousePosition(Vec2 pos) {
    if (!mouseSeen_) {
        // The first position is where the pointer is, not a motion from the corner.
        mouseSeen_ = true;
        mousePos_ = pos;
    }
    pendMousePos_ = pos;
    if (mouseAsTouch_ && pendMouseHeld_[0]) moveTouch(kMouseFingerId, pos);
}

// Adds up, since several wheel events can arrive in one frame; update takes the sum and zeroes it.
void InputState::addMouseScroll(Vec2 notches) { pendScroll_ += notches; }

// A tapCount of 0 or less asks for it to be worked out: a touch starting within 0.3 seconds and 40
// units of the last touch's end continues its count, so a quick second tap reads 2; otherwise it
// is 1. The clock advances in update, so times are those of frames, not of events.
void InputState::beginTouch(int fingerId, Vec2 pos, int tapCount) {
    PendingTouch t;
    t.pos = pos;
    if (tapCount <= 0) {
        const bool near = clock_ - lastTapTime_ <= 0.3 && glm::length(pos - lastTapPos_) <= 40.f;
        tapCount = near ? lastTapCount_ + 1 : 1;
    }
    t.tapCount = tapCount;
    pendTouches_[fingerId] = t;
}

// Moves for unknown or already ended fingers are dropped, so the position at lift-off is what the
// final phase reports.
void InputState::moveTouch(int fingerId, Vec2 pos) {
    auto it = pendTouches_.find(fingerId);
    if (it == pendTouches_.end() || it->second.ended) return;
    it->second.pos = pos;
}

// Only marks the touch; update removes it after publishing its last phase. Time, place and count
// are kept here for the next beginTouch to compare with.
void InputState::endTouch(int fingerId, bool cancelled) {
    auto it = pendTouches_.find(fingerId);
    if (it == pendTouches_.end() || it->second.ended) return;
    it->second.ended = true;
    it->second.cancelled = cancelled;
    lastTapTime_ = clock_;
    lastTapPos_ = it->second.pos;
    lastTapCount_ = it->second.tapCount;
}

// From here on the sensor value replaces the key tilt, until clearSensor or reset.
void InputState::setAcceleration(Vec3 g) {
    hasSensor_ = true;
    sensor_ = g;
}

void InputState::clearSensor() { hasSensor_ = false; }

// Names are lowered to match the stored held keys. Keeping amount within 0..1 also keeps the tilt
// within the unit length from which update derives z.
void InputState::setTiltKeys(std::vector<std::string> left, std::vector<std::string> right, float amount) {
    for (auto& k : left) k = lower(k);
    for (auto& k : right) k = lower(k);
    tiltLeft_ = std::move(left);
    tiltRight_ = std::move(right);
    tiltAmount_ = std::clamp(amount, 0.f, 1.f);
}

void InputState::setJoysticks(std::vector<std::string> names) { joysticks_ = std::move(names); }

// The finite test comes first because std::clamp would let NaN through. The lowered name matches
// the controllerAxis that setBinding stores.
void InputState::setControllerAxis(std::string_view axis, float value) {
    if (!std::isfinite(value)) value = 0;
    controller_[lower(axis)] = std::clamp(value, -1.f, 1.f);
}

// A negative or non-finite dt counts as 0: events are still published, but the clock, tilt and
// axis easing stand still.
void InputState::update(float dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    clock_ += dt;

    // Held keys are copied because they last across frames, while edges belong to one frame. After
    // the swap the pending sets contain last frame's edges, hence the clearing.
    held_ = pendHeld_;
    down_.swap(pendDown_);
    up_.swap(pendUp_);
    pendDown_.clear();
    pendUp_.clear();
    for (int i = 0; i < 7; ++i) {
        mouseHeld_[i] = pendMouseHeld_[i];
        mouseDown_[i] = pendMouseDown_[i];
        mouseUp_[i] = pendMouseUp_[i];
        pendMouseDown_[i] = pendMouseUp_[i] = false;
    }
    // The delta has to be taken before mousePos_ is overwritten, or it would be zero.
    mouseDelta_ = pendMousePos_ - mousePos_;
    mousePos_ = pendMousePos_;
    scroll_ = pendScroll_;
    pendScroll_ = Vec2(0);

    // Touches: a new one reads Began for one frame (even if it already ended: the end shows next
    // frame), then Moved or Stationary, then Ended or Canceled for one frame before it goes.
    touches_.clear();
    // The loop advances by hand because erasing a finished touch already yields the next iterator.
    for (auto it = pendTouches_.begin(); it != pendTouches_.end();) {
        const int id = it->first;
        PendingTouch& p = it->second;
        Touch t;
        t.fingerId = id;
        t.position = p.pos;
        t.tapCount = p.tapCount;
        bool remove = false;
        // A touch that begins and ends between two updates thus takes two frames: Began now, Ended
        // or Canceled in the next. No delta is computed for a new touch, as it has no previous
        // position.
        if (p.isNew) {
            t.phase = TouchPhase::Began;
            p.isNew = false;
        } else {
            t.deltaPosition = p.pos - lastPos_[id];
            if (p.ended) {
                t.phase = p.cancelled ? TouchPhase::Canceled : TouchPhase::Ended;
                remove = true;
            } else {
                t.phase = t.deltaPosition != Vec2(0) ? TouchPhase::Moved : TouchPhase::Stationary;
            }
        }
        touches_.push_back(t);
        if (remove) {
            lastPos_.erase(id);
            it = pendTouches_.erase(it);
        } else {
            lastPos_[id] = p.pos;
            ++it;
        }
    }

    // Tilt: the sensor, else the tilt keys easing the virtual device over at 2 units per second.
    if (hasSensor_) {
        accel_ = sensor_;
    } else {
        // Each side counts once however many of its keys are held, and holding both sides cancels
        // out to level.
        float target = 0;
        for (const auto& k : tiltLeft_)
            if (held(k)) { target -= tiltAmount_; break; }
        for (const auto& k : tiltRight_)
            if (held(k)) { target += tiltAmount_; break; }
        // With an amount of 0.5 and dt 0.1 the step is 0.2, so the tilt runs 0.2, 0.4, 0.5.
        keyTilt_ = moveTowards(keyTilt_, target, 2.f * dt);
        // z is chosen so the vector keeps length 1, as gravity on a resting device does: a tilt of
        // 0.5 gives z of about -0.866. The max guards the root against rounding below zero.
        accel_ = Vec3(keyTilt_, 0, -std::sqrt(std::max(0.f, 1.f - keyTilt_ * keyTilt_)));
    }

    // Key-driven axes ease toward the held direction and fall back to 0.
    for (const auto& b : bindings_) {
        // Smoothed values live by axis name outside the binding, so replacing a binding does not
        // reset its axis.
        float& v = values_[b.name].smoothed;
        const float target = keyRaw(b);
        if (target != 0) {
            // Snap drops the old direction at once instead of easing back through it. With v at
            // 0.8, target -1, sensitivity 3 and dt 0.1, the result is -0.3; without snap it is
            // 0.5.
            if (b.snap && v != 0 && sign(v) != sign(target)) v = 0;
            v = moveTowards(v, target, b.sensitivity * dt);
        } else {
            v = moveTowards(v, 0, b.gravity * dt);
        }
    }
}

// Gives -1, 0 or 1. Several keys of one side count once, and opposite sides cancel to 0, which
// update treats like no key at all and eases by gravity.
float InputState::keyRaw(const AxisBinding& b) const {
    float r = 0;
    for (const auto& k : b.negativeKeys)
        if (held(k)) { r -= 1; break; }
    for (const auto& k : b.positiveKeys)
        if (held(k)) { r += 1; break; }
    return r;
}

float InputState::otherSources(const AxisBinding& b) const {
    float out = 0;
    if (!b.controllerAxis.empty()) {
        auto it = controller_.find(b.controllerAxis);
        if (it != controller_.end()) {
            float v = it->second;
            // The cap at 0.99 keeps the divisor below from reaching zero.
            const float dead = std::clamp(b.deadZone, 0.f, 0.99f);
            // Rescales what lies beyond the dead zone so the axis starts from 0 rather than
            // jumping: with a dead zone of 0.2, a stick at 0.6 gives 0.4 / 0.8 = 0.5, and full
            // deflection still gives 1.
            v = std::fabs(v) <= dead ? 0.f : sign(v) * (std::fabs(v) - dead) / (1.f - dead);
            out = largest(out, v * b.scale * (b.invert ? -1.f : 1.f));
        }
    }
    if (!b.mouseAxis.empty()) {
        float v = 0;
        // The mouse values are one frame's motion and are not multiplied by dt. An unrecognised
        // source name contributes 0.
        if (b.mouseAxis == "x") v = mouseDelta_.x;
        else if (b.mouseAxis == "y") v = mouseDelta_.y;
        else if (b.mouseAxis == "wheel") v = scroll_.y;
        out = largest(out, v * b.scale * (b.invert ? -1.f : 1.f));
    }
    return out;
}

// raw changes just the key part; controller and mouse are unsmoothed either way. With keys eased
// to 0.3 and the stick giving 0.7, the axis reads 0.7. An axis that is not set up warns once and
// reads 0.
float InputState::axis(std::string_view name, bool raw) const {
    const AxisBinding* b = binding(name);
    if (!b) {
        warnUnknownAxis(name);
        return 0;
    }
    float keys = 0;
    if (raw) {
        keys = keyRaw(*b);
    } else if (auto it = values_.find(b->name); it != values_.end()) {
        keys = it->second.smoothed;
    }
    return largest(keys, otherSources(*b));
}

// Replaces the binding of the same name in place, else appends it. Key and source names are
// lowered here because later lookups compare them as stored; the axis name keeps its case.
void InputState::setBinding(const AxisBinding& b) {
    AxisBinding copy = b;
    for (auto& k : copy.negativeKeys) k = lower(k);
    for (auto& k : copy.positiveKeys) k = lower(k);
    copy.controllerAxis = lower(copy.controllerAxis);
    copy.mouseAxis = lower(copy.mouseAxis);
    for (auto& existing : bindings_)
        if (existing.name == copy.name) {
            existing = copy;
            return;
        }
    bindings_.push_back(copy);
}

// The pointer leads into bindings_, so do not keep it across setBinding or resetBindings, which
// may move or destroy the elements.
const AxisBinding* InputState::binding(std::string_view name) const {
    for (const auto& b : bindings_)
        if (b.name == name) return &b;
    return nullptr;
}

void InputState::resetBindings() {
    bindings_.clear();
    for (const auto& b : defaultBindings()) setBinding(b);
}

// All or nothing: axes are collected in parsed and applied after the last one passes, so an error
// anywhere leaves the current bindings as they were. Axes the text does not name are kept too.
bool InputState::loadBindings(const std::string& text, const std::string& sourceName) {
    using nlohmann::json;
    // The false argument turns off parse exceptions; malformed text comes back as a discarded
    // value, tested below.
    const json doc = json::parse(text, nullptr, false);
    auto fail = [&](const std::string& why) {
        Log::error("Input bindings " + sourceName + ": " + why);
        return false;
    };
    if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object.");
    auto axes = doc.find("axes");
    if (axes == doc.end() || !axes->is_array()) return fail("no \"axes\" list.");
    std::vector<AxisBinding> parsed;
    for (const auto& a : *axes) {
        if (!a.is_object() || !a.contains("name") || !a["name"].is_string())
            return fail("an axis without a name.");
        AxisBinding b;
        // Starting from the current binding lets an entry list just its changes: one with name
        // "CamX" and dead 0.3 keeps "rightx". If a name occurs twice, both start from the current
        // binding and the later entry replaces the earlier.
        if (const AxisBinding* old = binding(a["name"].get<std::string>())) b = *old;
        b.name = a["name"].get<std::string>();
        // get throws when a value has another JSON type; catching it here lets the message name
        // the axis.
        try {
            if (a.contains("negative")) b.negativeKeys = a["negative"].get<std::vector<std::string>>();
            if (a.contains("positive")) b.positiveKeys = a["positive"].get<std::vector<std::string>>();
            if (a.contains("gravity")) b.gravity = a["gravity"].get<float>();
            if (a.contains("sensitivity")) b.sensitivity = a["sensitivity"].get<float>();
            if (a.contains("snap")) b.snap = a["snap"].get<bool>();
            if (a.contains("controller")) b.controllerAxis = a["controller"].get<std::string>();
            if (a.contains("invert")) b.invert = a["invert"].get<bool>();
            if (a.contains("dead")) b.deadZone = a["dead"].get<float>();
            if (a.contains("mouse")) b.mouseAxis = a["mouse"].get<std::string>();
            if (a.contains("scale")) b.scale = a["scale"].get<float>();
        } catch (const std::exception&) {
            return fail("axis \"" + b.name + "\" has a field of the wrong type.");
        }
        // Checks inherited keys along with those just read. Case is ignored, so "Left Shift"
        // passes and setBinding lowers it later.
        for (const auto& keys : {b.negativeKeys, b.positiveKeys})
            for (const auto& k : keys)
                if (!Input::isKnownKey(k)) return fail("axis \"" + b.name + "\" names unknown key \"" + k + "\".");
        // Negative rates are refused because the easing steps would turn away from their target. A
        // negative scale is allowed and flips the axis; dead zones are clamped when used.
        if (!std::isfinite(b.gravity) || !std::isfinite(b.sensitivity) || !std::isfinite(b.scale) ||
            !std::isfinite(b.deadZone) || b.gravity < 0 || b.sensitivity < 0)
            return fail("axis \"" + b.name + "\" has a bad number.");
        parsed.push_back(std::move(b));
    }
    for (const auto& b : parsed) setBinding(b);
    return true;
}

// A file that cannot be opened gives false without a log entry, and the bindings stay unchanged;
// bad content is logged by loadBindings.
bool InputState::loadBindingsFile() {
    const auto file = ResourcePath::contentRoot() / "input" / "axes.json";
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    return loadBindings(ss.str(), file.string());
}

// ---- Input ------------------------------------------------------------------------------------------

namespace {
InputState& st() { return InputState::global(); }
}  // namespace

int Input::touchCount() { return static_cast<int>(st().touches_.size()); }
// Valid indices run from 0 to touchCount() - 1 and hold until the next update, which rebuilds the
// list. A bad index is logged and yields a default Touch.
Touch Input::getTouch(int index) {
    if (index < 0 || index >= touchCount()) {
        Log::error("Input.getTouch: index " + std::to_string(index) + " out of range.");
        return {};
    }
    return st().touches_[static_cast<size_t>(index)];
}
// A reference to the live list, not a copy: the next update refills it, so copy it to keep touches
// across frames.
const std::vector<Touch>& Input::touches() { return st().touches_; }
Vec3 Input::acceleration() { return st().accel_; }
float Input::getAxis(std::string_view name) { return st().axis(name, false); }
float Input::getAxisRaw(std::string_view name) { return st().axis(name, true); }

// Gives no warning, so loadBindings can test names and report them in its own message.
bool Input::isKnownKey(std::string_view key) { return knownKeys().count(lower(key)) > 0; }

// An unknown name is warned about but still looked up, so a key fed to setKey under that name is
// found.
bool Input::getKey(std::string_view key) {
    std::string k = lower(key);
    if (!knownKeys().count(k)) warnUnknownKey(k);
    return st().held_.count(k) > 0;
}
// True for the one frame whose update picked up the press; holding the key does not repeat it.
bool Input::getKeyDown(std::string_view key) {
    std::string k = lower(key);
    if (!knownKeys().count(k)) warnUnknownKey(k);
    return st().down_.count(k) > 0;
}
bool Input::getKeyUp(std::string_view key) {
    std::string k = lower(key);
    if (!knownKeys().count(k)) warnUnknownKey(k);
    return st().up_.count(k) > 0;
}
// Out-of-range buttons read as not pressed, without a log entry, in all three button queries.
bool Input::getMouseButton(int b) { return b >= 0 && b < 7 && st().mouseHeld_[b]; }
bool Input::getMouseButtonDown(int b) { return b >= 0 && b < 7 && st().mouseDown_[b]; }
bool Input::getMouseButtonUp(int b) { return b >= 0 && b < 7 && st().mouseUp_[b]; }
Vec2 Input::mousePosition() { return st().mousePos_; }
Vec2 Input::mouseScrollDelta() { return st().scroll_; }
Vec2 Input::screenSize() { return Vec2(Screen::width(), Screen::height()); }
std::vector<std::string> Input::getJoystickNames() { return st().joysticks_; }
// Covers held keys and mouse buttons; touches and controller axes do not count.
bool Input::anyKey() {
    if (!st().held_.empty()) return true;
    for (bool b : st().mouseHeld_)
        if (b) return true;
    return false;
}
// Looks at this frame's presses, so a key held since an earlier frame does not count.
bool Input::anyKeyDown() {
    if (!st().down_.empty()) return true;
    for (bool b : st().mouseDown_)
        if (b) return true;
    return false;
}

}  // namespace gw
