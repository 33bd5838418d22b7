#pragma once
// Heads-up helpers: floating texts and widgets that follow an object of the 3D world.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/widget.h"

namespace gw {

// Floating texts stacked above this object's position: each entry stays `stayTime` seconds, then
// fades out over `fadeTime` while rising. New entries appear at the bottom.
class HudText : public Widget {
public:
    int fontSize = 20;
    float fadeTime = 0.5f;
    float riseSpeed = 40;  // UI units per second while fading
    float spacing = 4;
    Label::Effect effect = Label::Effect::Outline;
    Color effectColor = Color::black();
    bool ignoreTimeScale = false;

    struct Entry {
        std::string text;
        Color color;
        float stay = 0;
        double added = 0;
    };

    void visit(FieldVisitor& v) override;
    void update() override;

    void add(const std::string& text, const Color& color, float stayTime);
    void clear() { entries_.clear(); }
    const std::vector<Entry>& entries() const { return entries_; }
    bool isVisible() const { return !entries_.empty(); }

    void draw(std::vector<UIDrawCommand>& out, const UIRect* clip) const override;

private:
    double now() const;
    std::vector<Entry> entries_;
};

// World position -> screen pixels (origin bottom-left) and whether the point is in front of the camera.
struct ScreenPoint {
    Vec2 position{0};
    bool inFront = true;
};
using WorldToScreen = std::function<std::optional<ScreenPoint>(const Vec3& world)>;

// Keeps this object over a world object on screen. The projection is this component's
// `projection`, else the process-wide default the render layer installs (the main camera).
class FollowTarget : public Behaviour {
public:
    Ref<Transform> target;
    Vec3 worldOffset{0};
    // Children are switched off while the target is behind the camera or off screen.
    bool disableIfInvisible = true;

    WorldToScreen projection;
    static WorldToScreen defaultProjection;

    void visit(FieldVisitor& v) override;
    void lateUpdate() override;
    // Moves the object now; false when the target is missing, not projectable or not visible.
    bool follow();
    bool targetVisible() const { return visible_; }

private:
    void setChildrenActive(bool on);
    bool visible_ = true;
};

}  // namespace gw
