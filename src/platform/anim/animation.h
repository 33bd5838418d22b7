#pragma once
// The legacy animation component: named states over clips, played, cross-faded, stopped or scrubbed
// by normalised time; clip events call a named method on the object (GameObject::sendMessage).
// Time advances and poses are written after the frame's updates (lateUpdate).

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/clip.h"
#include "platform/anim/pose.h"
#include "platform/engine/game_object.h"

namespace gw {

class AnimationState {
public:
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    float time = 0;      // seconds; grows past the length for looping clips
    float speed = 1;
    float weight = 0;
    bool enabled = false;  // a state plays while enabled
    WrapMode wrapMode = WrapMode::Once;

    float length() const { return clip ? clip->length : 0.f; }
    float normalizedTime() const { return length() > 0 ? time / length() : 0.f; }
    // Scrubbing: the pose at this fraction is written at the next sample, and no events fire.
    void setNormalizedTime(float t) { time = t * length(); fresh_ = false; }

private:
    friend class Animation;
    float fadeTarget_ = 0;
    float fadeRate_ = 0;  // weight per second; 0 when not fading
    bool fading_ = false;
    bool stopAtZero_ = false;
    bool fresh_ = true;  // events at time 0 fire on the first advance
};

class Animation : public Behaviour {
public:
    // ---- fields: clips by content name (content/anim/NAME.json); the state takes the clip's name
    std::vector<std::string> clips;
    std::string defaultClip;  // "" for the first of clips
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Default;  // for clips whose own mode is Default (then Once)

    void visit(FieldVisitor& v) override;
    void onEnable() override;
    void lateUpdate() override;

    // Adds (or replaces) a state for a clip under a name (the clip's own name when empty).
    AnimationState* addClip(std::shared_ptr<const AnimationClip> clip, const std::string& name = "");
    void removeClip(const std::string& name);
    // The state of that name, or nullptr (logged once per name).
    AnimationState* state(const std::string& name);
    AnimationState* operator[](const std::string& name) { return state(name); }
    int stateCount();
    const std::vector<std::unique_ptr<AnimationState>>& states();

    // Plays the state at full weight and stops the others; a state already playing keeps its time.
    // False (logged) when the name is unknown. Without a name: the default clip.
    bool play();
    bool play(const std::string& name);
    // Fades the state in over fadeLength seconds and the others out (they stop at weight 0).
    bool crossFade(const std::string& name, float fadeLength = 0.3f);
    // Fades one state toward a weight without touching the others.
    bool blend(const std::string& name, float targetWeight = 1.f, float fadeLength = 0.3f);
    void stop();  // every state stops and rewinds
    void stop(const std::string& name);
    bool isPlaying() const;
    bool isPlaying(const std::string& name) const;
    // Writes the pose of the playing states now, without advancing time.
    void sample();

private:
    void ensureLoaded();
    AnimationState* find(const std::string& name) const;
    WrapMode modeFor(const AnimationClip& clip) const;
    void advance(AnimationState& s, float dt);
    void fireEvents(AnimationState& s, float from, float to, bool includeFrom);
    std::vector<std::unique_ptr<AnimationState>> states_;
    bool loaded_ = false;
    PoseBlender blender_;
    std::vector<std::string> warned_;
};

}  // namespace gw
