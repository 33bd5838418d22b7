/*
 * Plays one clip state at a time, or two during a fade, and poses the object in lateUpdate. The
 * first use resolves the clips into runtime_, whose entries match states by index, so code that
 * edits states must call rebuild() before the next update. Parameter values live in values_ and
 * drive the transition table; checkTransitions, crossFade and play only move the indices current_
 * and next_. lateUpdate then advances the clocks, derives the fade weight from fade_ and hands the
 * weighted clips to blender_, which writes the pose.
 */
#include "platform/anim/animator.h"

#include <algorithm>

#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace gw {

GW_REGISTER_COMPONENT(Animator);

namespace {
const std::string kNone;
}

void Animator::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("defaultState", defaultState);
    v("parameters", parameters);
    v("states", states);
    v("transitions", transitions);
    v("speed", speed);
}

void Animator::rebuild() {
    built_ = false;
    ensureBuilt();
}

void Animator::ensureBuilt() {
    if (built_) return;
    // Every entry point that needs clips calls this, so the flag makes the work happen once until
    // rebuild() clears it. A clip that fails to load leaves a null pointer: the state can still be
    // entered, but adds no motion.
    built_ = true;
    runtime_.assign(states.size(), Runtime{});
    for (size_t i = 0; i < states.size(); ++i)
        if (!states[i].clip.empty()) {
            runtime_[i].clip = AnimationClip::load(states[i].clip);
            if (!runtime_[i].clip)
                Log::error("Animator on " + gameObject().name() + ": clip \"" + states[i].clip + "\" of state \"" +
                           states[i].name + "\" could not be loaded.");
        }
    // emplace leaves an existing entry alone, so a value set before the first build, or held
    // across a rebuild, wins over the declared one. With GearNumber declared as 1 and already set
    // to 3, it stays 3.
    for (const auto& p : parameters) values_.emplace(p.name, p.value);
    const std::string keep = current_ >= 0 && current_ < static_cast<int>(states.size()) ? states[current_].name : "";
    current_ = indexOf(!keep.empty() ? keep : defaultState);
    // Covers an empty or unknown defaultState. After this, current_ is -1 only when there are no
    // states at all.
    if (current_ < 0 && !states.empty()) current_ = 0;
    // A rebuild drops a running fade, and the assign above has already put every state's clock
    // back to 0.
    next_ = -1;
}

// Names are matched exactly, and the first of two states with the same name wins.
int Animator::indexOf(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

void Animator::onEnable() { ensureBuilt(); }

bool Animator::hasParameter(const std::string& name) const {
    for (const auto& p : parameters)
        if (p.name == name) return true;
    return false;
}

void Animator::setInteger(const std::string& name, int value) {
    if (!hasParameter(name)) {
        // warned_ remembers the names already reported, so a caller that sets a missing parameter
        // each frame logs one line, not one per frame.
        if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
            warned_.push_back(name);
            Log::warning("Animator on " + gameObject().name() + ": parameter '" + name + "' does not exist.");
        }
        return;
    }
    values_[name] = value;
}

// Being const, this cannot trigger the build. Before it, values_ may lack the name, so the
// declared default is read from parameters instead; an undeclared name gives 0.
int Animator::getInteger(const std::string& name) const {
    if (auto it = values_.find(name); it != values_.end()) return it->second;
    for (const auto& p : parameters)
        if (p.name == name) return p.value;
    return 0;
}

bool Animator::crossFade(const std::string& state, float duration, float normalizedTime) {
    ensureBuilt();
    const int i = indexOf(state);
    if (i < 0) {
        Log::warning("Animator on " + gameObject().name() + ": state '" + state + "' could not be found.");
        return false;
    }
    // Without a positive duration, or with no state to fade from, there is nothing to blend and
    // the switch is immediate. The negated test also sends a NaN duration this way.
    if (!(duration > 0) || current_ < 0) return play(state, normalizedTime);
    const auto& clip = runtime_[static_cast<size_t>(i)].clip;
    // current_ stays the outgoing state until lateUpdate finishes the fade. A call during a fade
    // replaces the target and starts the weight again from 0.
    next_ = i;
    runtime_[static_cast<size_t>(i)].time = clip ? normalizedTime * clip->length : 0.f;
    fade_ = 0;
    fadeLength_ = duration;
    return true;
}

bool Animator::play(const std::string& state, float normalizedTime) {
    ensureBuilt();
    const int i = indexOf(state);
    if (i < 0) {
        Log::warning("Animator on " + gameObject().name() + ": state '" + state + "' could not be found.");
        return false;
    }
    current_ = i;
    // Clearing next_ cancels a running fade; otherwise lateUpdate would go on blending towards the
    // old target and then switch to it.
    next_ = -1;
    const auto& clip = runtime_[static_cast<size_t>(i)].clip;
    // Clocks are kept in seconds, so a normalized start of 0.5 in a 2 second clip becomes 1.0.
    // Without a clip there is no length to scale by.
    runtime_[static_cast<size_t>(i)].time = clip ? normalizedTime * clip->length : 0.f;
    return true;
}

const std::string& Animator::currentStateName() const {
    return current_ >= 0 && current_ < static_cast<int>(states.size()) ? states[static_cast<size_t>(current_)].name : kNone;
}

const std::string& Animator::nextStateName() const {
    return next_ >= 0 && next_ < static_cast<int>(states.size()) ? states[static_cast<size_t>(next_)].name : kNone;
}

// The clock is not wrapped, so the result passes 1 once a clip has run its length: 2.5 seconds
// into a 1 second clip gives 2.5, even in a state that does not loop.
float Animator::currentNormalizedTime() const {
    if (current_ < 0 || current_ >= static_cast<int>(runtime_.size())) return 0;
    const auto& r = runtime_[static_cast<size_t>(current_)];
    return r.clip && r.clip->length > 0 ? r.time / r.clip->length : 0.f;
}

// All conditions must hold, so the first that fails ends the check. An empty list holds, which
// makes such a transition fire as soon as its source state is current.
bool Animator::conditionsHold(const AnimatorTransition& t) const {
    for (const auto& c : t.conditions) {
        const int v = getInteger(c.parameter);
        switch (c.mode) {
            case AnimatorConditionMode::Equals: if (v != c.value) return false; break;
            case AnimatorConditionMode::NotEqual: if (v == c.value) return false; break;
            case AnimatorConditionMode::Greater: if (v <= c.value) return false; break;
            case AnimatorConditionMode::Less: if (v >= c.value) return false; break;
        }
    }
    return true;
}

void Animator::checkTransitions() {
    // No transition is considered during a fade, so the table cannot redirect one halfway;
    // parameters are looked at again after next_ is cleared.
    if (current_ < 0 || next_ >= 0) return;
    const std::string& cur = states[static_cast<size_t>(current_)].name;
    // List order is priority: the first entry that passes every test is taken and the rest wait
    // for a later frame.
    for (const auto& t : transitions) {
        if (!t.from.empty() && t.from != cur) continue;
        if (t.to == cur) continue;  // a state never re-enters itself through the table
        if (!conditionsHold(t)) continue;
        if (indexOf(t.to) < 0) continue;
        crossFade(t.to, t.duration);
        return;
    }
}

// The state's loop flag picks the wrapping here, not the clip's own wrapMode. Only the sampling
// time is wrapped; the stored clock keeps running.
float Animator::clipTime(int state, float time) const {
    const auto& r = runtime_[static_cast<size_t>(state)];
    if (!r.clip) return 0;
    return wrapClipTime(time, r.clip->length, states[static_cast<size_t>(state)].loop ? WrapMode::Loop : WrapMode::ClampForever);
}

void Animator::lateUpdate() {
    ensureBuilt();
    if (current_ < 0) return;
    // Runs before the clocks move, so a state entered in this frame is already advanced and
    // blended in the same frame.
    checkTransitions();
    const float dt = Time::deltaTime() * speed;
    runtime_[static_cast<size_t>(current_)].time += dt * states[static_cast<size_t>(current_)].speed;
    float wNext = 0;
    if (next_ >= 0) {
        runtime_[static_cast<size_t>(next_)].time += dt * states[static_cast<size_t>(next_)].speed;
        // The fade follows the animator's speed but not the states' own speeds: at speed 2, a 0.1
        // second fade takes 0.05 seconds. With dt at 0.02 and a length of 0.1, the first step
        // gives wNext 0.2 and leaves 0.8 for the outgoing clip.
        fade_ += dt;
        wNext = fadeLength_ > 0 ? clamp01(fade_ / fadeLength_) : 1.f;
    }
    blender_.begin();
    if (const auto& c = runtime_[static_cast<size_t>(current_)].clip; c && wNext < 1)
        blender_.add(gameObject(), *c, clipTime(current_, runtime_[static_cast<size_t>(current_)].time), 1.f - wNext);
    if (next_ >= 0)
        if (const auto& c = runtime_[static_cast<size_t>(next_)].clip; c && wNext > 0)
            blender_.add(gameObject(), *c, clipTime(next_, runtime_[static_cast<size_t>(next_)].time), wNext);
    blender_.apply();
    // Promotion comes after apply(), when the incoming clip already has full weight, so the
    // handover does not change the pose. Its clock is carried along because runtime_ is indexed by
    // state.
    if (next_ >= 0 && wNext >= 1) {
        current_ = next_;
        next_ = -1;
    }
}

}  // namespace gw
