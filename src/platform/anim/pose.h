#pragma once
// Blends the clips of one animated object by weight and writes the result to the transforms and
// colour properties they name. Shared by Animation and Animator.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/anim/clip.h"
#include "platform/engine/game_object.h"

namespace gw {

// Components that take animated colours (UI widgets, for example) implement this; otherwise a colour
// track sets the named colour of the target's MeshRenderer material.
class AnimatedColorTarget {
public:
    virtual ~AnimatedColorTarget() = default;
    virtual void setAnimatedColor(const std::string& property, const Color& c) = 0;
};

class PoseBlender {
public:
    void begin();
    // Adds one clip sampled at `clipTime` with a weight (> 0).
    void add(GameObject& root, const AnimationClip& clip, float clipTime, float weight);
    // Writes the normalised blend of everything added since begin().
    void apply();

private:
    struct Accum {
        Vec3 pos{0}, scale{0};
        Vec4 rot{0};
        float wPos = 0, wRot = 0, wScale = 0;
    };
    struct ColorAccum {
        Vec4 c{0};
        float w = 0;
    };
    Transform* resolve(GameObject& root, const std::string& path, const AnimationClip& clip);
    std::map<Transform*, Accum> transforms_;
    std::map<std::pair<Transform*, std::string>, ColorAccum> colors_;
    std::set<std::string> warned_;
};

}  // namespace gw
