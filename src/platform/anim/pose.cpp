/*
 * Mixes sampled clips into one pose per target and writes it out. A frame runs begin, then add for
 * each clip, then apply; the maps between them hold weighted sums keyed by transform, or by
 * transform and property for colours. Each channel keeps its own weight total, so apply can
 * average a channel that only some of the clips animate.
 */
#include "platform/anim/pose.h"

#include "platform/engine/log.h"
#include "platform/render/mesh_renderer.h"

namespace gw {

// Leaves warned_ alone, so a missing child is reported once in the blender's life and not every
// frame.
void PoseBlender::begin() {
    transforms_.clear();
    colors_.clear();
}

Transform* PoseBlender::resolve(GameObject& root, const std::string& path, const AnimationClip& clip) {
    if (path.empty()) return &root.transform();
    Transform* t = root.transform().find(path);
    // insert reports true only for a new entry, which limits the log to one line per clip and
    // path.
    if (!t && warned_.insert(clip.name + "|" + path).second)
        Log::warning("Animation clip \"" + clip.name + "\" on " + root.name() + ": child \"" + path + "\" not found.");
    return t;
}

void PoseBlender::add(GameObject& root, const AnimationClip& clip, float t, float w) {
    if (!(w > 0)) return;
    for (const auto& tr : clip.transformTracks) {
        Transform* target = resolve(root, tr.path, clip);
        if (!target) continue;
        Accum& a = transforms_[target];
        if (!tr.position.empty()) {
            // Example: x = 2 at weight 0.25 and x = 4 at weight 0.75 sum to 3.5 over a total of 1.
            // If only the first clip moves this target, 0.5 / 0.25 gives back 2, so a lone clip is
            // not weakened by its weight.
            a.pos += sampleKeys(tr.position, t) * w;
            a.wPos += w;
        }
        if (!tr.rotation.empty()) {
            // Angles are interpolated within the clip as Euler degrees, and only the result
            // becomes a quaternion, so a key pair from 0 to 720 still makes two turns.
            const Quat q = eulerToQuat(sampleKeys(tr.rotation, t));
            Vec4 v(q.x, q.y, q.z, q.w);
            // q and -q are the same rotation, but added at equal weight they would cancel to zero.
            // The first clip meets a zero sum, so its sign is kept and later ones are turned to
            // match.
            if (glm::dot(v, a.rot) < 0) v = -v;  // keep the blend on one hemisphere
            a.rot += v * w;
            a.wRot += w;
        }
        if (!tr.scale.empty()) {
            a.scale += sampleKeys(tr.scale, t) * w;
            a.wScale += w;
        }
    }
    for (const auto& ct : clip.colorTracks) {
        Transform* target = resolve(root, ct.path, clip);
        if (!target || ct.keys.empty()) continue;
        const Color c = sampleKeys(ct.keys, t);
        ColorAccum& a = colors_[{target, ct.property}];
        a.c += Vec4(c.r, c.g, c.b, c.a) * w;
        a.w += w;
    }
}

void PoseBlender::apply() {
    for (auto& [t, a] : transforms_) {
        if (!t->alive()) continue;
        if (a.wPos > 0) t->setLocalPosition(a.pos / a.wPos);
        if (a.wRot > 0) {
            const float len = glm::length(a.rot);
            // Dividing by the length makes the sum a unit quaternion again, which is why wRot
            // serves only as a sign that something was added. A sum close to zero has no usable
            // direction, so the transform keeps its present rotation.
            if (len > 1e-6f) {
                const Vec4 v = a.rot / len;
                // Quat takes w first, while the sum stores it last.
                t->setLocalRotation(Quat(v.w, v.x, v.y, v.z));
            }
        }
        if (a.wScale > 0) t->setLocalScale(a.scale / a.wScale);
    }
    for (auto& [key, a] : colors_) {
        Transform* t = key.first;
        if (!t->alive() || !(a.w > 0)) continue;
        const Vec4 v = a.c / a.w;
        const Color c(v.x, v.y, v.z, v.w);
        bool taken = false;
        // Every live component on the object that accepts animated colours receives it; the
        // renderer's material is used only when none did.
        for (const auto& comp : t->gameObject().components())
            if (auto* target = dynamic_cast<AnimatedColorTarget*>(comp.get()); target && comp->alive()) {
                target->setAnimatedColor(key.second, c);
                taken = true;
            }
        if (taken) continue;
        if (auto* r = t->gameObject().getComponent<MeshRenderer>()) {
            Material& m = r->material();
            // The comparison skips the write when the colour is unchanged, as it is while a clip
            // holds its last key.
            if (!(m.getColor(key.second) == c)) m.setColor(key.second, c);
        } else if (warned_.insert("color|" + t->gameObject().name()).second) {
            Log::warning("Animation: " + t->gameObject().name() + " has nothing that takes the colour \"" + key.second + "\".");
        }
    }
}

}  // namespace gw
