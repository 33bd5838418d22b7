/*
 * Plays weighted clip states on one object. Once per frame lateUpdate moves the weight and time of
 * the enabled states and fires the clip events passed on the way, then sample blends the poses of
 * those with weight above zero, and last the play-once states that reached their end are stopped.
 * play, crossFade, blend and stop only change values in the states, so the pose follows at the
 * next sample. The states named in clips are built the first time ensureLoaded runs.
 */
#include "platform/anim/animation.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace gw {

GW_REGISTER_COMPONENT(Animation);

void Animation::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("clips", clips);
    v("defaultClip", defaultClip);
    v("playAutomatically", playAutomatically);
    v("wrapMode", wrapMode);
}

void Animation::ensureLoaded() {
    if (loaded_) return;
    // Set before the loop because addClip calls ensureLoaded again, which would otherwise recurse
    // without end. A clip that failed to load is not tried again.
    loaded_ = true;
    for (const auto& name : clips)
        if (auto clip = AnimationClip::load(name))
            addClip(clip);
        else
            Log::error("Animation on " + gameObject().name() + ": clip \"" + name + "\" could not be loaded.");
}

WrapMode Animation::modeFor(const AnimationClip& clip) const {
    if (clip.wrapMode != WrapMode::Default) return clip.wrapMode;
    return wrapMode == WrapMode::Default ? WrapMode::Once : wrapMode;
}

AnimationState* Animation::addClip(std::shared_ptr<const AnimationClip> clip, const std::string& name) {
    if (!clip) return nullptr;
    ensureLoaded();
    const std::string n = name.empty() ? clip->name : name;
    AnimationState* s = find(n);
    // A replaced clip keeps its state object with its time, weight and enabled flag, so pointers
    // already handed out stay valid. Each state has its own heap allocation, so growth of states_
    // does not move it either.
    if (!s) {
        states_.push_back(std::make_unique<AnimationState>());
        s = states_.back().get();
        s->name = n;
    }
    s->clip = std::move(clip);
    // Reads s->clip because the move above emptied the parameter.
    s->wrapMode = modeFor(*s->clip);
    return s;
}

// Pointers to the removed state dangle afterwards.
void Animation::removeClip(const std::string& name) {
    states_.erase(std::remove_if(states_.begin(), states_.end(), [&](const auto& s) { return s->name == name; }),
                  states_.end());
}

AnimationState* Animation::find(const std::string& name) const {
    for (const auto& s : states_)
        if (s->name == name) return s.get();
    return nullptr;
}

AnimationState* Animation::state(const std::string& name) {
    ensureLoaded();
    AnimationState* s = find(name);
    if (!s && std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
        warned_.push_back(name);
        Log::warning("The animation state " + name + " could not be played because it couldn't be found!");
    }
    return s;
}

int Animation::stateCount() {
    ensureLoaded();
    return static_cast<int>(states_.size());
}

const std::vector<std::unique_ptr<AnimationState>>& Animation::states() {
    ensureLoaded();
    return states_;
}

void Animation::onEnable() {
    ensureLoaded();
    if (playAutomatically && !states_.empty()) play();
}

bool Animation::play() {
    ensureLoaded();
    // An unknown defaultClip returns false; the fallbacks below are not tried.
    if (!defaultClip.empty()) return play(defaultClip);
    // States are keyed by the clip's own name, which may differ from the content name in clips, so
    // the clip is loaded to learn it.
    if (!clips.empty()) {
        if (auto clip = AnimationClip::load(clips[0])) return play(clip->name);
    }
    if (!states_.empty()) return play(states_[0]->name);
    Log::warning("Animation on " + gameObject().name() + ": no clip to play.");
    return false;
}

bool Animation::play(const std::string& name) {
    AnimationState* target = state(name);
    if (!target) return false;
    for (auto& s : states_)
        if (s.get() != target) {
            s->enabled = false;
            s->weight = 0;
            s->time = 0;
            s->fading_ = false;
        }
    // Only a stopped state becomes fresh, so calling play every frame neither rewinds the clip nor
    // repeats its events at time 0.
    if (!target->enabled) {
        target->time = 0;
        target->fresh_ = true;
    }
    target->enabled = true;
    target->weight = 1;
    target->fading_ = false;
    target->stopAtZero_ = false;
    return true;
}

bool Animation::crossFade(const std::string& name, float fadeLength) {
    // The negated test also catches NaN, and it keeps a zero length out of the divisions below.
    if (!(fadeLength > 0)) return play(name);
    AnimationState* target = state(name);
    if (!target) return false;
    for (auto& s : states_) {
        if (s.get() == target || !s->enabled) continue;
        s->fading_ = true;
        s->fadeTarget_ = 0;
        // The rate scales with the current weight, so outgoing states reach 0 together after
        // fadeLength: a weight of 0.5 over 0.25 s falls by 2 per second. Weights under 1e-4 get
        // there sooner.
        s->fadeRate_ = std::max(s->weight, 1e-4f) / fadeLength;
        s->stopAtZero_ = true;
    }
    if (!target->enabled) {
        target->enabled = true;
        target->weight = 0;
        target->time = 0;
        target->fresh_ = true;
    }
    target->fading_ = true;
    target->fadeTarget_ = 1;
    // This rate covers the full range from 0 to 1, so a state already at 0.4 with a fadeLength of
    // 0.3 s arrives after 0.18 s.
    target->fadeRate_ = 1.f / fadeLength;
    target->stopAtZero_ = false;
    return true;
}

bool Animation::blend(const std::string& name, float targetWeight, float fadeLength) {
    AnimationState* s = state(name);
    if (!s) return false;
    if (!s->enabled) {
        s->enabled = true;
        s->weight = 0;
        s->time = 0;
        s->fresh_ = true;
    }
    if (!(fadeLength > 0)) {
        s->weight = targetWeight;
        s->fading_ = false;
    } else {
        s->fading_ = true;
        s->fadeTarget_ = targetWeight;
        s->fadeRate_ = std::fabs(targetWeight - s->weight) / fadeLength;
    }
    // A state blended to 0 stays enabled: its time runs on and its events still fire, although
    // sample skips it.
    s->stopAtZero_ = false;
    return true;
}

void Animation::stop() {
    for (auto& s : states_) {
        s->enabled = false;
        s->weight = 0;
        s->time = 0;
        s->fading_ = false;
    }
}

void Animation::stop(const std::string& name) {
    // Uses find, not state, so an unknown name is ignored without a warning.
    if (AnimationState* s = find(name)) {
        s->enabled = false;
        s->weight = 0;
        s->time = 0;
        s->fading_ = false;
    }
}

bool Animation::isPlaying() const {
    for (const auto& s : states_)
        if (s->enabled) return true;
    return false;
}

bool Animation::isPlaying(const std::string& name) const {
    const AnimationState* s = find(name);
    return s && s->enabled;
}

void Animation::fireEvents(AnimationState& s, float from, float to, bool includeFrom) {
    const AnimationClip& clip = *s.clip;
    if (clip.events.empty() || !(to > from || includeFrom)) return;
    const float len = clip.length;
    auto fire = [&](const ClipEvent& e) {
        if (!gameObject().sendMessage(e.function, e.argument)) {
            const std::string key = clip.name + "/" + e.function;
            if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
                warned_.push_back(key);
                Log::warning("AnimationEvent '" + e.function + "' on animation '" + clip.name + "' has no receiver!");
            }
        }
    };
    // The window excludes its start and includes its end, so an event lying on a frame boundary
    // fires in one frame only. includeFrom admits an event at the very start of a fresh state.
    auto inWindow = [&](float u) { return (u > from || (includeFrom && u == from)) && u <= to; };
    const bool repeats = s.wrapMode == WrapMode::Loop || s.wrapMode == WrapMode::PingPong;
    if (!repeats || !(len > 0)) {
        for (const auto& e : clip.events)
            if (inWindow(e.time)) fire(e);
        return;
    }
    // Time is not wrapped, so each pass k that the window touches is searched, and odd PingPong
    // passes mirror the event. With length 2 and an event at 0.5, pass 1 places it at 2 + 1.5 =
    // 3.5, which a step from 3.4 to 3.6 fires.
    const long first = static_cast<long>(std::floor(from / len));
    const long last = static_cast<long>(std::floor(to / len));
    for (long k = std::max(0L, first); k <= last; ++k)
        for (const auto& e : clip.events) {
            const bool back = s.wrapMode == WrapMode::PingPong && (k & 1);
            const float u = static_cast<float>(k) * len + (back ? len - e.time : e.time);
            if (inWindow(u)) fire(e);
        }
}

void Animation::advance(AnimationState& s, float dt) {
    if (s.fading_) {
        s.weight = moveTowards(s.weight, s.fadeTarget_, s.fadeRate_ * dt);
        if (s.weight == s.fadeTarget_) s.fading_ = false;
        // Only crossFade sets stopAtZero_, on the states it fades out; returning here skips their
        // time step and events for this frame.
        if (s.stopAtZero_ && s.weight <= 0) {
            s.enabled = false;
            s.time = 0;
            s.stopAtZero_ = false;
            return;
        }
    }
    const float step = dt * s.speed;
    // A state with speed 0 still passes once while fresh, so that its events at time 0 fire.
    if (step == 0 && !s.fresh_) return;
    const float from = s.time;
    float to = s.time + step;
    const float len = s.length();
    const bool ends = s.wrapMode == WrapMode::Once || s.wrapMode == WrapMode::Default;
    // Stopping at the length lets an event on the last instant fire: with length 1, a step of 0.1
    // from 0.95 ends at 1. The max keeps a time already past the end from jumping back.
    if ((ends || s.wrapMode == WrapMode::ClampForever) && to > len) to = std::max(from, len);
    // Playing backwards fires no events.
    if (step >= 0) fireEvents(s, from, to, s.fresh_);
    s.fresh_ = false;
    s.time = to;
}

void Animation::sample() {
    blender_.begin();
    for (auto& s : states_)
        if (s->enabled && s->clip && s->weight > 0)
            blender_.add(gameObject(), *s->clip, wrapClipTime(s->time, s->length(), s->wrapMode), s->weight);
    blender_.apply();
}

void Animation::lateUpdate() {
    if (states_.empty()) return;
    const float dt = Time::deltaTime();
    // Advance by index: an event may add clips to this component.
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i]->enabled && states_[i]->clip) advance(*states_[i], dt);
    sample();
    // A clip that plays once stops at its end, after its last pose was written.
    for (auto& s : states_) {
        const bool ends = s->wrapMode == WrapMode::Once || s->wrapMode == WrapMode::Default;
        // The speed test leaves a state scrubbed to its end at speed 0 enabled, so its last pose
        // keeps being written. ClampForever holds its end pose because it is not among the ending
        // modes.
        if (s->enabled && ends && s->speed > 0 && s->time >= s->length()) {
            s->enabled = false;
            s->weight = 0;
            s->time = 0;
            s->fading_ = false;
        }
    }
}

}  // namespace gw
