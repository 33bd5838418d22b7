/*
 * Places widgets in the coordinates of their root and turns labels, sprites and textures into draw
 * commands. Corners, hit tests and drawing go through toRoot(), which yields UI space with the
 * origin in the centre and y upward; fillGeometry() converts that to canvas space with a top-left
 * origin and y downward. The drawing overrides call fillGeometry() before adding their own fields,
 * since text opacity and sprite fill are worked out from its results. Labels also follow the
 * localization listener while enabled.
 */
#include "platform/ui/widget.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/localization.h"
#include "platform/ui/ui_root.h"

namespace gw {

UIRect UIRect::intersect(const UIRect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// ---- text metrics -----------------------------------------------------------------------------------

Vec2 TextMetrics::approximate(std::string_view text, float fontSize) {
    // Two lines of 2 and 3 characters at size 20 measure 3 * 0.55 * 20 = 33 by 40. Empty text
    // still counts as one line high.
    int lines = 1, chars = 0, widest = 0;
    for (unsigned char c : text) {
        if (c == '\n') {
            widest = std::max(widest, chars);
            chars = 0;
            ++lines;
        } else if ((c & 0xC0) != 0x80) {
            ++chars;  // count code points, not bytes
        }
    }
    widest = std::max(widest, chars);
    return {widest * 0.55f * fontSize, lines * fontSize};
}

// Replaceable at run time; printedSize() calls it without a check, and an empty std::function
// would throw.
std::function<Vec2(std::string_view, float)> TextMetrics::measure = &TextMetrics::approximate;

// ---- widget ---------------------------------------------------------------------------------------

void Widget::visit(FieldVisitor& v) {
    v("size", size);
    v("pivot", pivot);
    v("depth", depth);
    v("color", color);
    v("raycastTarget", raycastTarget);
    v("anchor", anchor);
    v("anchorOffset", anchorOffset);
    v("stretch", stretch);
}

UIRoot* Widget::root() const { return getComponentInParent<UIRoot>(); }

// The inverse of the root's matrix cancels its own position and scale, so results are in UI units
// wherever the root stands. Without a root they are world coordinates.
Mat4 Widget::toRoot() const {
    const Mat4& world = transform().localToWorld();
    if (UIRoot* r = root()) return glm::inverse(r->transform().localToWorld()) * world;
    return world;
}

// Only alpha is inherited, not the rest of the colour: a widget at 0.5 under a parent at 0.5 ends
// at 0.25. A widget on the root's own object is left out when walking up.
float Widget::finalAlpha() const {
    float a = color.a;
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        if (t->gameObject().getComponent<UIRoot>()) break;
        if (auto* w = t->gameObject().getComponent<Widget>()) a *= w->color.a;
    }
    return a;
}

Color Widget::finalColor() const {
    Color c = color;
    c.a = finalAlpha();
    return c;
}

Vec4 Widget::localRect() const {
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

std::vector<Vec2> Widget::uiCorners() const {
    Mat4 m = toRoot();
    Vec4 r = localRect();
    const Vec2 local[4] = {{r.x, r.y}, {r.x, r.y + r.w}, {r.x + r.z, r.y + r.w}, {r.x + r.z, r.y}};
    std::vector<Vec2> out;
    out.reserve(4);
    for (const Vec2& p : local) out.push_back(Vec2(m * Vec4(p, 0, 1)));
    return out;
}

// Holds min x, min y, max x, max y, unlike localRect(), whose last two values are sizes.
Vec4 Widget::uiBounds() const {
    auto c = uiCorners();
    Vec4 b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const Vec2& p : c) {
        b.x = std::min(b.x, p.x);
        b.y = std::min(b.y, p.y);
        b.z = std::max(b.z, p.x);
        b.w = std::max(b.w, p.y);
    }
    return b;
}

bool Widget::containsUI(Vec2 ui) const {
    Mat4 m = toRoot();
    // Project the point onto the widget's plane along the UI's view direction (z).
    Vec2 ax(m[0]), ay(m[1]);
    // Inverts the 2 x 2 part of the matrix by Cramer's rule. With a scale of 2, det is 4 and an
    // offset of 10 along x gives lx = 10 * 2 / 4 = 5. A near-zero determinant means the widget is
    // edge-on or scaled to nothing, and it cannot be hit.
    float det = ax.x * ay.y - ax.y * ay.x;
    if (std::fabs(det) < 1e-12f) return false;
    Vec2 d = ui - Vec2(m[3]);
    float lx = (d.x * ay.y - d.y * ay.x) / det;
    float ly = (ax.x * d.y - ax.y * d.x) / det;
    Vec4 r = localRect();
    return lx >= r.x && lx <= r.x + r.z && ly >= r.y && ly <= r.y + r.w;
}

Vec2 Widget::uiPosition() const { return Vec2(toRoot()[3]); }

// Moves the pivot to a UI point by solving for local x and y; local z is kept. If the parent's
// plane is edge-on to the view, no solution exists and the widget stays put.
void Widget::setUIPosition(Vec2 ui) {
    Vec3 local = transform().localPosition();
    Mat4 parentToRoot(1);
    UIRoot* r = root();
    Transform* parent = transform().parent();
    if (parent) parentToRoot = parent->localToWorld();
    if (r) parentToRoot = glm::inverse(r->transform().localToWorld()) * parentToRoot;
    // Solve parentToRoot * (x, y, z_local) = (ui.x, ui.y, anything) for x, y.
    Vec2 ax(parentToRoot[0]), ay(parentToRoot[1]);
    float det = ax.x * ay.y - ax.y * ay.x;
    if (std::fabs(det) < 1e-12f) return;
    Vec2 d = ui - Vec2(parentToRoot[3]) - Vec2(parentToRoot[2]) * local.z;
    local.x = (d.x * ay.y - d.y * ay.x) / det;
    local.y = (ax.x * d.y - ax.y * d.x) / det;
    transform().setLocalPosition(local);
}

// Like setUIPosition() but for a difference, so the parent's translation plays no part: under a
// parent scaled by 2, (10, 0) becomes (5, 0, 0).
Vec3 Widget::uiDeltaToLocal(Vec2 delta) const {
    Mat4 parentToRoot(1);
    if (Transform* parent = transform().parent()) parentToRoot = parent->localToWorld();
    if (UIRoot* r = root()) parentToRoot = glm::inverse(r->transform().localToWorld()) * parentToRoot;
    Vec2 ax(parentToRoot[0]), ay(parentToRoot[1]);
    float det = ax.x * ay.y - ax.y * ay.x;
    if (std::fabs(det) < 1e-12f) return Vec3(0);
    return {(delta.x * ay.y - delta.y * ay.x) / det, (ax.x * delta.y - ax.y * delta.x) / det, 0};
}

void Widget::applyAnchor() {
    if (anchor == Anchor::None && stretch == Stretch::None) return;
    UIRoot* r = root();
    if (!r) return;
    Vec2 s = r->uiSize();
    // Divides by the widget's scale because size is in local units: a 1280 wide area at scale 2
    // needs size.x = 640. A near-zero scale leaves the size alone.
    if (stretch != Stretch::None) {
        Mat4 m = toRoot();
        float sx = glm::length(Vec2(m[0])), sy = glm::length(Vec2(m[1]));
        if (sx > 1e-6f && (stretch == Stretch::Horizontal || stretch == Stretch::Both)) size.x = s.x / sx;
        if (sy > 1e-6f && (stretch == Stretch::Vertical || stretch == Stretch::Both)) size.y = s.y / sy;
    }
    if (anchor == Anchor::None) return;
    float hx = s.x * 0.5f, hy = s.y * 0.5f;
    Vec2 edge{0, 0};
    switch (anchor) {
        case Anchor::TopLeft: edge = {-hx, hy}; break;
        case Anchor::Top: edge = {0, hy}; break;
        case Anchor::TopRight: edge = {hx, hy}; break;
        case Anchor::Left: edge = {-hx, 0}; break;
        case Anchor::Center: edge = {0, 0}; break;
        case Anchor::Right: edge = {hx, 0}; break;
        case Anchor::BottomLeft: edge = {-hx, -hy}; break;
        case Anchor::Bottom: edge = {0, -hy}; break;
        case Anchor::BottomRight: edge = {hx, -hy}; break;
        case Anchor::None: break;
    }
    // It is the pivot that lands there, not the nearest border: TopLeft with offset (10, -10) in a
    // 1280 x 720 area puts it at (-630, 350).
    setUIPosition(edge + anchorOffset);
}

// Gives the rectangle as if unrotated, with the rotation and its pivot stated separately. A 100 x
// 40 widget with a centre pivot in the middle of a 1280 x 720 area gets rect (590, 340, 100, 40).
void Widget::fillGeometry(UIDrawCommand& c, const UIRect* clip) const {
    Mat4 m = toRoot();
    UIRoot* r = root();
    Vec2 s = r ? r->uiSize() : Vec2(1280, 720);
    Vec2 ax(m[0]), ay(m[1]);
    float sx = glm::length(ax), sy = glm::length(ay);
    Vec2 p(m[3]);
    float w = size.x * sx, h = size.y * sy;
    float ux0 = p.x - pivot.x * w;
    float uy1 = p.y + (1 - pivot.y) * h;
    c.rect = {ux0 + s.x * 0.5f, s.y * 0.5f - uy1, w, h};
    c.rotation = sx > 0 ? std::atan2(ax.y, ax.x) * kRad2Deg : 0.f;
    if (std::fabs(c.rotation) < 1e-4f) c.rotation = 0;
    c.pivot = {pivot.x, 1 - pivot.y};
    c.color = finalColor();
    c.depth = depth;
    c.clipped = clip != nullptr;
    if (clip) c.clip = *clip;
    c.widget = this;
}

void Widget::draw(std::vector<UIDrawCommand>&, const UIRect*) const {}

// ---- label ----------------------------------------------------------------------------------------

void Label::visit(FieldVisitor& v) {
    Widget::visit(v);
    v("text", text);
    v("fontSize", fontSize);
    v("alignment", alignment);
    v("verticalAlignment", verticalAlignment);
    v("key", key);
    v("supportMarkup", supportMarkup);
    v("effect", effect);
    v("effectColor", effectColor);
    v("effectDistance", effectDistance);
    v("overflow", overflow);
}

void Label::onEnable() {
    if (!listener_) {
        // The callback holds a Ref and checks it, so it does nothing once the label is gone.
        Ref<Label> self(this);
        listener_ = Localization::addListener([self] {
            if (Label* l = self.get()) l->localize();
        });
    }
    localize();
}

void Label::onDisable() {
    // Keep listening while disabled would re-read texts nobody sees; re-read on enable instead.
    if (listener_) Localization::removeListener(listener_);
    // Zero means not registered: onDestroy() can come through here again without a second removal,
    // and onEnable() will register anew.
    listener_ = 0;
}

void Label::onDestroy() { onDisable(); }

void Label::setText(std::string t) {
    text = std::move(t);
    if (overflow == Overflow::ResizeFreely) size = printedSize();
}

void Label::setKey(std::string k) {
    key = std::move(k);
    localize();
}

void Label::localize() {
    if (!key.empty()) setText(Localization::get(key));
}

std::vector<TextRun> Label::runs() const {
    if (supportMarkup) return Markup::parse(text);
    TextRun r;
    r.text = text;
    return {r};
}

std::string Label::printedText() const { return supportMarkup ? Markup::strip(text) : text; }

// Measures the stripped text, so markup adds no width.
Vec2 Label::printedSize() const { return TextMetrics::measure(printedText(), static_cast<float>(fontSize)); }

void Label::draw(std::vector<UIDrawCommand>& out, const UIRect* clip) const {
    if (text.empty()) return;
    UIDrawCommand c;
    c.kind = UIDrawCommand::Kind::Text;
    fillGeometry(c, clip);
    Mat4 m = toRoot();
    c.fontSize = fontSize * glm::length(Vec2(m[1]));
    c.align = alignment;
    c.valign = verticalAlignment;
    c.effect = static_cast<int>(effect);
    c.effectColor = effectColor;
    // c.color.a already includes the alpha of the widgets above, so the effect fades together with
    // its label.
    c.effectColor.a *= c.color.a;
    c.effectDistance = effectDistance;
    c.runs = runs();
    for (TextRun& r : c.runs) {
        // ignoreTint drops only the label's red, green and blue; its opacity still applies through
        // c.color.a, so a run at 0.5 in a label at 0.5 is drawn at 0.25. After the loop each run
        // has a colour of its own.
        Color tint = r.ignoreTint ? Color::white() : color;
        if (r.hasColor) {
            r.color = Color(r.color.r * tint.r, r.color.g * tint.g, r.color.b * tint.b, r.color.a * c.color.a);
        } else {
            r.color = Color(tint.r, tint.g, tint.b, c.color.a);
            r.hasColor = true;
        }
    }
    out.push_back(std::move(c));
}

// ---- sprite ---------------------------------------------------------------------------------------

void Sprite::visit(FieldVisitor& v) {
    Widget::visit(v);
    v("atlas", atlas);
    v("spriteName", spriteName);
    v("spriteType", type);
    v("fillDirection", fillDirection);
    v("fillAmount", fillAmount);
    v("invert", invert);
    v("border", border);
}

void Sprite::draw(std::vector<UIDrawCommand>& out, const UIRect* clip) const {
    UIDrawCommand c;
    c.kind = spriteName.empty() ? UIDrawCommand::Kind::Rect : UIDrawCommand::Kind::Sprite;
    fillGeometry(c, clip);
    c.atlas = atlas;
    c.sprite = spriteName;
    c.spriteType = type;
    c.fillDirection = fillDirection;
    c.fillAmount = clamp01(fillAmount);
    c.invertFill = invert;
    c.border = glm::max(border, Vec4(0));
    // Straight fills are cut here by shrinking rect and uv together; other directions are passed
    // on through fillAmount uncut.
    if (type == SpriteType::Filled &&
        (fillDirection == FillDirection::Horizontal || fillDirection == FillDirection::Vertical)) {
        float f = c.fillAmount;
        if (f <= 0) return;
        // Taken before the rectangle changes, so that the pivot can be put back at the same canvas
        // point below.
        Vec2 absPivot{c.rect.x + c.pivot.x * c.rect.w, c.rect.y + c.pivot.y * c.rect.h};
        if (fillDirection == FillDirection::Horizontal) {
            // From the left (or from the right when inverted).
            if (invert) {
                // Needs the full width, before it is scaled below: x 100, width 200 and f 0.25
                // give x 250, uv.x 0.75 and then width 50.
                c.rect.x += c.rect.w * (1 - f);
                c.uv.x = 1 - f;
            } else {
                c.uv.z = f;
            }
            c.rect.w *= f;
        } else {
            // From the bottom (or from the top when inverted); canvas y runs downward.
            if (invert) {
                // Here uv y runs up while canvas y runs down, so keeping the top part leaves
                // rect.y alone and raises the lower uv bound.
                c.uv.y = 1 - f;
            } else {
                c.rect.y += c.rect.h * (1 - f);
                c.uv.w = f;
            }
            c.rect.h *= f;
        }
        // Keeps rotation about the original point even when that falls outside the cut part: pivot
        // 0.5 of x 100, width 200 is 200, and in a part at x 250, width 50 it becomes -1.
        if (c.rect.w > 0) c.pivot.x = (absPivot.x - c.rect.x) / c.rect.w;
        if (c.rect.h > 0) c.pivot.y = (absPivot.y - c.rect.y) / c.rect.h;
    }
    out.push_back(std::move(c));
}

// ---- texture --------------------------------------------------------------------------------------

void UITexture::visit(FieldVisitor& v) {
    Widget::visit(v);
    v("textureName", textureName);
    v("uvRect", uvRect);
}

void UITexture::draw(std::vector<UIDrawCommand>& out, const UIRect* clip) const {
    UIDrawCommand c;
    c.kind = UIDrawCommand::Kind::Texture;
    fillGeometry(c, clip);
    c.texture = textureName;
    c.textureObject = textureObject;
    // uvRect is a corner plus a size, while uv is two corners: (0.25, 0, 0.5, 1) becomes (0.25, 0,
    // 0.75, 1).
    c.uv = {uvRect.x, uvRect.y, uvRect.x + uvRect.z, uvRect.y + uvRect.w};
    out.push_back(std::move(c));
}

GW_REGISTER_COMPONENT(Widget);
GW_REGISTER_COMPONENT(Label);
GW_REGISTER_COMPONENT(Sprite);
GW_REGISTER_COMPONENT(UITexture);

}  // namespace gw
