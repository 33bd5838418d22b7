#pragma once
// A state machine over clips: named states, integer parameters, transitions on parameter conditions,
// and cross-fades to a state by name. The machine is described in the object's content:
//
//   {"type": "Animator", "defaultState": "N",
//    "parameters": [{"name": "GearNumber", "value": 1}],
//    "states": [{"name": "N", "clip": "gearstick/N", "speed": 1, "loop": false}, ...],
//    "transitions": [{"from": "", "to": "R", "duration": 0.1,
//                     "conditions": [{"parameter": "GearNumber", "mode": 0, "value": 0}]}]}
//
// "from" "" is any state; condition modes: 0 equals, 1 not equal, 2 greater, 3 less.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/clip.h"
#include "platform/anim/pose.h"
#include "platform/engine/game_object.h"

namespace gw {

enum class AnimatorConditionMode { Equals, NotEqual, Greater, Less };

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::Equals;
    int value = 0;
    void visit(FieldVisitor& v) {
        v("parameter", parameter);
        v("mode", mode);
        v("value", value);
    }
};

struct AnimatorTransition {
    std::string from;  // "" for any state
    std::string to;
    float duration = 0.1f;  // seconds of cross-fade
    std::vector<AnimatorCondition> conditions;
    void visit(FieldVisitor& v) {
        v("from", from);
        v("to", to);
        v("duration", duration);
        v("conditions", conditions);
    }
};

struct AnimatorStateDef {
    std::string name;
    std::string clip;  // content/anim name; "" for a state without motion
    float speed = 1;
    bool loop = true;
    void visit(FieldVisitor& v) {
        v("name", name);
        v("clip", clip);
        v("speed", speed);
        v("loop", loop);
    }
};

struct AnimatorParameter {
    std::string name;
    int value = 0;
    void visit(FieldVisitor& v) {
        v("name", name);
        v("value", value);
    }
};

class Animator : public Behaviour {
public:
    std::string defaultState;  // "" for the first state
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransition> transitions;
    float speed = 1;

    void visit(FieldVisitor& v) override;
    void onEnable() override;
    void lateUpdate() override;

    // Integer parameters; an unknown name is logged once and ignored (reads 0).
    void setInteger(const std::string& name, int value);
    int getInteger(const std::string& name) const;
    bool hasParameter(const std::string& name) const;

    // Fades from the present state to the named one over `duration` seconds, starting it at
    // normalizedTime. False (logged) for an unknown state.
    bool crossFade(const std::string& state, float duration, float normalizedTime = 0.f);
    // Switches at once.
    bool play(const std::string& state, float normalizedTime = 0.f);

    const std::string& currentStateName() const;
    bool isInState(const std::string& name) const { return currentStateName() == name; }
    bool isInTransition() const { return next_ >= 0; }
    const std::string& nextStateName() const;
    float currentNormalizedTime() const;
    // Re-reads the states (after code changed them).
    void rebuild();

private:
    struct Runtime {
        std::shared_ptr<const AnimationClip> clip;
        float time = 0;
    };
    void ensureBuilt();
    int indexOf(const std::string& name) const;
    void checkTransitions();
    bool conditionsHold(const AnimatorTransition& t) const;
    float clipTime(int state, float time) const;

    bool built_ = false;
    std::vector<Runtime> runtime_;
    std::map<std::string, int> values_;
    int current_ = -1;
    int next_ = -1;
    float fade_ = 0, fadeLength_ = 0;
    PoseBlender blender_;
    mutable std::vector<std::string> warned_;
};

}  // namespace gw
