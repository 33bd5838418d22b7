/*
 * Turns JSON text into animation clips and shares them by name through one process-wide cache.
 * load looks in the cache first, then reads the content file and passes it to fromJson, which
 * checks each field, builds the tracks and events and calls finish to settle order and length. A
 * bad field anywhere rejects the whole clip with one log line, so callers get a complete clip or
 * nullptr. wrapClipTime is separate from loading and maps a running clock to a time within the
 * clip.
 */
#include "platform/anim/clip.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/render/content_file.h"

namespace gw {
namespace {

// A function-local static is built on first use, so clips can be added or loaded during static
// initialisation of other code.
std::map<std::string, std::shared_ptr<const AnimationClip>>& cache() {
    static std::map<std::string, std::shared_ptr<const AnimationClip>> c;
    return c;
}

// Does not derive from std::exception, so fromJson can catch it apart from the JSON library's
// errors and log its exact text.
struct ParseError {
    std::string what;
};

// N is the number of value components after the time. Keys must be arrays of numbers; the first
// that is not throws, and fromJson then drops the clip.
template <class T, int N>
std::vector<Keyframe<T>> keysOf(const nlohmann::json& j, const char* field) {
    std::vector<Keyframe<T>> out;
    if (!j.is_array()) throw ParseError{std::string("\"") + field + "\" is not a list"};
    for (const auto& k : j) {
        // A vector key holds exactly 4 numbers. A colour key holds 5, or 4 when alpha is left out:
        // [0.5, 1, 0, 0] is red at 0.5 seconds with alpha 1.
        if (!k.is_array() || (k.size() != N + 1 && !(N == 4 && k.size() == 4)))
            throw ParseError{std::string("a key of \"") + field + "\" has the wrong length"};
        for (const auto& x : k)
            if (!x.is_number()) throw ParseError{std::string("a key of \"") + field + "\" holds a non-number"};
        Keyframe<T> key;
        key.time = k[0].get<float>();
        if constexpr (N == 3) {
            key.value = Vec3(k[1].get<float>(), k[2].get<float>(), k[3].get<float>());
        } else {
            key.value = Color(k[1].get<float>(), k[2].get<float>(), k[3].get<float>(), k.size() > 4 ? k[4].get<float>() : 1.f);
        }
        if (!std::isfinite(key.time)) throw ParseError{std::string("a key of \"") + field + "\" has a bad time"};
        out.push_back(key);
    }
    // sampleKeys needs ascending times. The stable sort keeps file order for equal times, which
    // allows a jump: with keys at 0, 1, 1 and 2, time 1 gives the first of the pair, and just
    // after it blending starts from the second.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    return out;
}

WrapMode wrapOf(const std::string& s) {
    if (s == "once") return WrapMode::Once;
    if (s == "loop") return WrapMode::Loop;
    if (s == "pingpong") return WrapMode::PingPong;
    if (s == "clamp" || s == "clampforever") return WrapMode::ClampForever;
    if (s == "default" || s.empty()) return WrapMode::Default;
    throw ParseError{"unknown wrap mode \"" + s + "\""};
}

}  // namespace

void AnimationClip::finish() {
    std::stable_sort(events.begin(), events.end(), [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    // A given length stands even if keys lie beyond it. Otherwise the latest key or event decides:
    // a last key at 1.5 and an event at 2 give length 2, and a clip with neither keeps 0.
    if (length > 0) return;
    float end = 0;
    for (const auto& t : transformTracks)
        for (const auto* keys : {&t.position, &t.rotation, &t.scale})
            if (!keys->empty()) end = std::max(end, keys->back().time);
    for (const auto& c : colorTracks)
        if (!c.keys.empty()) end = std::max(end, c.keys.back().time);
    for (const auto& e : events) end = std::max(end, e.time);
    length = end;
}

std::shared_ptr<AnimationClip> AnimationClip::fromJson(const std::string& text, const std::string& sourceName) {
    // The false argument turns parse exceptions off; malformed text comes back as a discarded
    // value, tested next.
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::error("Animation clip " + sourceName + ": not a JSON object.");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    const auto slash = sourceName.find_last_of('/');
    // "gearstick/N" gives the name "N", unless the document sets its own.
    clip->name = slash == std::string::npos ? sourceName : sourceName.substr(slash + 1);
    try {
        if (doc.contains("name")) clip->name = doc["name"].get<std::string>();
        if (doc.contains("length")) clip->length = doc["length"].get<float>();
        if (doc.contains("wrap")) clip->wrapMode = wrapOf(doc["wrap"].get<std::string>());
        // Rejects a negative or non-finite length before finish sees it. An explicit 0 passes and
        // means the same as leaving it out.
        if (!std::isfinite(clip->length) || clip->length < 0) throw ParseError{"bad length"};
        for (const auto& t : doc.value("tracks", nlohmann::json::array())) {
            const std::string path = t.value("path", std::string());
            // One entry may hold both motion and colour; it then yields a transform track and a
            // colour track with the same path.
            if (t.contains("position") || t.contains("rotation") || t.contains("scale")) {
                TransformTrack tr;
                tr.path = path;
                if (t.contains("position")) tr.position = keysOf<Vec3, 3>(t["position"], "position");
                if (t.contains("rotation")) tr.rotation = keysOf<Vec3, 3>(t["rotation"], "rotation");
                if (t.contains("scale")) tr.scale = keysOf<Vec3, 3>(t["scale"], "scale");
                clip->transformTracks.push_back(std::move(tr));
            }
            if (t.contains("color")) {
                ColorTrack ct;
                ct.path = path;
                ct.property = t.value("property", std::string("_Color"));
                ct.keys = keysOf<Color, 4>(t["color"], "color");
                clip->colorTracks.push_back(std::move(ct));
            }
        }
        for (const auto& e : doc.value("events", nlohmann::json::array())) {
            ClipEvent ev;
            // at() throws when the field is absent, which ends in the general handler below. Time
            // and function are therefore required, while an argument is optional.
            ev.time = e.at("time").get<float>();
            ev.function = e.at("function").get<std::string>();
            if (!std::isfinite(ev.time) || ev.function.empty()) throw ParseError{"an event without time or function"};
            // The first field present wins, in the order string, float, int. The std::any holds
            // exactly that type, so a reader must cast to the same one: "float": 3 is stored as a
            // float, not an int.
            if (e.contains("string")) ev.argument = e["string"].get<std::string>();
            else if (e.contains("float")) ev.argument = e["float"].get<float>();
            else if (e.contains("int")) ev.argument = e["int"].get<int>();
            clip->events.push_back(std::move(ev));
        }
    } catch (const ParseError& p) {
        Log::error("Animation clip " + sourceName + ": " + p.what + ".");
        return nullptr;
    } catch (const std::exception&) {
        Log::error("Animation clip " + sourceName + ": a field has the wrong type.");
        return nullptr;
    }
    // Must follow the reading of all tracks and events, since it may derive the length from them.
    clip->finish();
    return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::load(const std::string& name) {
    if (auto it = cache().find(name); it != cache().end()) return it->second;
    auto text = render_detail::readContentJson("anim", name);
    if (!text) return nullptr;
    std::shared_ptr<const AnimationClip> clip = fromJson(*text, name);
    // Stored under the requested name, not clip->name, so the next lookup matches. Failures are
    // not stored, so a later call tries the file again.
    if (clip) cache()[name] = clip;
    return clip;
}

// Replaces an entry of the same name, while holders of the old clip keep it through their shared
// pointer. finish is not called here, so the clip should have had it already.
void AnimationClip::add(const std::string& name, std::shared_ptr<const AnimationClip> clip) {
    if (clip) cache()[name] = std::move(clip);
}

// Clips in use live on through their owners' shared pointers; only later load calls read the
// content again.
void AnimationClip::clearCache() { cache().clear(); }

float wrapClipTime(float time, float length, WrapMode mode) {
    // A zero, negative or NaN length has no range to wrap into, so the start is sampled.
    if (!(length > 0)) return 0;
    switch (mode) {
        case WrapMode::Loop: return repeat(time, length);
        case WrapMode::PingPong: return pingPong(time, length);
        // Default and Once land here as well as ClampForever: all three hold the first or last
        // pose outside the clip.
        default: return std::clamp(time, 0.f, length);
    }
}

}  // namespace gw
