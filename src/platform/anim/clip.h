#pragma once
// Keyframed clips: local position, rotation (Euler degrees, interpolated per component so spins over
// 360 degrees work) and scale of child paths, colour properties, and events that call a named method.
//
// content/anim/NAME.json:
//   {"name": "star0", "length": 1.0, "wrap": "once" | "loop" | "pingpong" | "clamp" | "default",
//    "tracks": [{"path": "Arm/Bucket", "position": [[t, x, y, z], ...], "rotation": [[t, x, y, z], ...],
//                "scale": [[t, x, y, z], ...]},
//               {"path": "", "property": "_Color", "color": [[t, r, g, b, a], ...]}],
//    "events": [{"time": 0.5, "function": "LoadMainMenu"}, {"time": 1, "function": "Done", "int": 3}]}
// "name" defaults to the file name's last part, "length" to the last key or event time. An event
// passes at most one argument: "string", "float" or "int".

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace gw {

enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };

template <class T>
struct Keyframe {
    float time = 0;
    T value{};
};

// Linear interpolation between keys, held flat before the first and after the last.
template <class T>
T sampleKeys(const std::vector<Keyframe<T>>& keys, float t);

struct TransformTrack {
    std::string path;  // "" for the animated object itself
    std::vector<Keyframe<Vec3>> position, rotation, scale;
};

struct ColorTrack {
    std::string path;
    std::string property = "_Color";
    std::vector<Keyframe<Color>> keys;
};

struct ClipEvent {
    float time = 0;
    std::string function;
    std::any argument;  // empty, std::string, float or int
};

class AnimationClip {
public:
    std::string name;
    float length = 0;
    WrapMode wrapMode = WrapMode::Default;
    std::vector<TransformTrack> transformTracks;
    std::vector<ColorTrack> colorTracks;
    std::vector<ClipEvent> events;  // sorted by time

    // Sets length from the keys and events when it is 0, and sorts the events.
    void finish();

    // content/anim/NAME.json, loaded once and shared; nullptr (with a log line) when missing or bad.
    static std::shared_ptr<const AnimationClip> load(const std::string& name);
    static std::shared_ptr<AnimationClip> fromJson(const std::string& text, const std::string& sourceName);
    // Makes a code-built clip loadable by name.
    static void add(const std::string& name, std::shared_ptr<const AnimationClip> clip);
    static void clearCache();
};

// The time within the clip to sample for a running time under a wrap mode.
float wrapClipTime(float time, float length, WrapMode mode);

// ---- templates -------------------------------------------------------------------------------------

inline Vec3 lerpKey(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
inline Color lerpKey(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

template <class T>
T sampleKeys(const std::vector<Keyframe<T>>& keys, float t) {
    if (keys.empty()) return T{};
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    size_t hi = 1;
    while (hi < keys.size() && keys[hi].time < t) ++hi;
    const auto& a = keys[hi - 1];
    const auto& b = keys[hi];
    const float span = b.time - a.time;
    return lerpKey(a.value, b.value, span > 0 ? (t - a.time) / span : 1.f);
}

}  // namespace gw
