/*
 * Produces fading text messages and keeps UI objects over points of the 3D world. HudText stores
 * entries with their start time; update() drops the expired ones and draw() works out position and
 * alpha from age on the same clock, so no animation state is stored. FollowTarget projects its
 * target in lateUpdate(), moves its own transform there and switches its children on or off as
 * visibility changes.
 */
#include "platform/ui/hud.h"

#include <algorithm>

#include "platform/engine/time.h"
#include "platform/ui/ui_root.h"

namespace gw {

// Empty until something assigns it; until then follow() returns false for components without their
// own projection.
WorldToScreen FollowTarget::defaultProjection;

// ---- floating text --------------------------------------------------------------------------------

void HudText::visit(FieldVisitor& v) {
    Widget::visit(v);
    v("fontSize", fontSize);
    v("fadeTime", fadeTime);
    v("riseSpeed", riseSpeed);
    v("spacing", spacing);
    v("effect", effect);
    v("effectColor", effectColor);
    v("ignoreTimeScale", ignoreTimeScale);
}

// Start times and ages must come from the same clock, so changing ignoreTimeScale while entries
// exist distorts their ages.
double HudText::now() const { return ignoreTimeScale ? Time::unscaledTime() : Time::timeAsDouble(); }

void HudText::add(const std::string& text, const Color& c, float stayTime) {
    entries_.push_back({text, c, std::max(0.f, stayTime), now()});
}

void HudText::update() {
    double t = now();
    float fade = std::max(0.f, fadeTime);
    // remove_if keeps the remaining entries in order, which draw() needs: the newest is last.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return t - e.added > e.stay + fade; }),
                   entries_.end());
}

void HudText::draw(std::vector<UIDrawCommand>& out, const UIRect* clip) const {
    if (entries_.empty()) return;
    UIDrawCommand base;
    base.kind = UIDrawCommand::Kind::Text;
    fillGeometry(base, clip);
    Mat4 m = toRoot();
    // Length of the transformed y axis, so rotation does not affect the text size.
    float scale = glm::length(Vec2(m[1]));
    float size = fontSize * scale;
    Vec2 centre{base.rect.x + base.pivot.x * base.rect.w, base.rect.y + base.pivot.y * base.rect.h};
    double t = now();
    float offset = 0;  // upward from the pivot, canvas units
    // Newest first: it sits just above the pivot and pushes older entries up.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        float age = static_cast<float>(t - it->added);
        float a = 1, rise = 0;
        if (age > it->stay) {
            // With stay 2, fadeTime 0.5 and riseSpeed 40, an age of 2.25 gives k = 0.5, alpha 0.5
            // and a rise of 10 units before scaling. A fadeTime of 0 hides the entry at once and
            // avoids the division.
            float k = fadeTime > 0 ? (age - it->stay) / fadeTime : 1.f;
            a = 1 - clamp01(k);
            rise = (age - it->stay) * riseSpeed * scale;
        }
        UIDrawCommand c = base;
        // Measured without markup, since tags take no room on screen.
        float w = TextMetrics::measure(Markup::strip(it->text), size).x;
        c.rect = {centre.x - w * 0.5f, centre.y - offset - rise - size, w, size};
        c.pivot = {0.5f, 0.5f};
        c.fontSize = size;
        c.align = HAlign::Center;
        c.valign = VAlign::Middle;
        c.effect = static_cast<int>(effect);
        c.effectColor = effectColor;
        c.effectColor.a *= base.color.a * a;
        c.runs = Markup::parse(it->text);
        for (TextRun& r : c.runs) {
            Color col = r.hasColor ? r.color : it->color;
            // A colour from markup replaces the entry's colour, but the entry's alpha still
            // applies, as do the widget's tint and the fade.
            r.color = Color(col.r * color.r, col.g * color.g, col.b * color.b, col.a * it->color.a * base.color.a * a);
            r.hasColor = true;
        }
        if (a > 0) out.push_back(std::move(c));
        offset += size + spacing * scale;
    }
}

// ---- follow target --------------------------------------------------------------------------------

void FollowTarget::visit(FieldVisitor& v) {
    v("target", target);
    v("worldOffset", worldOffset);
    v("disableIfInvisible", disableIfInvisible);
}

void FollowTarget::lateUpdate() { follow(); }

void FollowTarget::setChildrenActive(bool on) {
    for (Transform* c : transform().children()) c->gameObject().setActive(on);
}

bool FollowTarget::follow() {
    Transform* t = target.get();
    const WorldToScreen& proj = projection ? projection : defaultProjection;
    UIRoot* root = getComponentInParent<UIRoot>();
    // Children and visible_ keep their last state when there is nothing to project.
    if (!t || !proj || !root) return false;
    auto sp = proj(t->position() + worldOffset);
    Vec2 screen = UIRoot::screenSize();
    bool vis = sp && sp->inFront && sp->position.x >= 0 && sp->position.y >= 0 && sp->position.x <= screen.x &&
               sp->position.y <= screen.y;
    // A point in front but off screen still moves the object; only visibility is affected. The
    // local z is restored because the conversion from screen coordinates would otherwise decide
    // the depth.
    if (sp && sp->inFront) {
        float z = transform().localPosition().z;
        transform().setPosition(root->uiToWorld(root->screenToUI(sp->position)));
        Vec3 p = transform().localPosition();
        transform().setLocalPosition({p.x, p.y, z});
    }
    // Children are touched only when visibility changes. visible_ starts as true, so a target
    // hidden from the beginning switches them off on the first call.
    if (disableIfInvisible && vis != visible_) setChildrenActive(vis);
    visible_ = vis;
    return vis;
}

GW_REGISTER_COMPONENT(HudText);
GW_REGISTER_COMPONENT(FollowTarget);

}  // namespace gw
