#pragma once
// Retained UI widgets as components.
//
// UI space: the plane of a UIRoot object, origin at the centre of the screen, x right, y up, one unit
// per virtual pixel (1280 x 720 by default). A widget's place is its object's transform (localPosition
// is the widget's pivot point, relative to the parent object); its rectangle is `size` around the pivot:
// pivot (0, 0) is the bottom-left corner, (0.5, 0.5) the centre, (1, 1) the top-right.
//
// Draw commands (UIDrawCommand) use the 2D canvas convention instead: the top-left corner of the
// virtual area is (0, 0), y runs downward.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/ui/markup.h"

namespace gw {

class UIRoot;
class Widget;

// A rectangle in canvas coordinates (top-left origin, y downward), like gfx::Rect.
struct UIRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    UIRect intersect(const UIRect& o) const;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

enum class SpriteType { Simple, Sliced, Tiled, Filled };
enum class FillDirection { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// One thing to draw. Commands come in drawing order (back to front).
struct UIDrawCommand {
    enum class Kind { Rect, Sprite, Texture, Text };
    Kind kind = Kind::Rect;
    UIRect rect;            // before rotation
    float rotation = 0;     // degrees counter-clockwise on screen, about `pivot`
    Vec2 pivot{0.5f, 0.5f};  // 0..1 of rect, top-left origin
    Color color;            // final colour with the inherited alpha
    int depth = 0;
    bool clipped = false;
    UIRect clip;  // valid when clipped (scroll views; nested clips are intersected)

    // Sprite: atlas + name (an empty name is a plain coloured rectangle, kind Rect).
    std::string atlas, sprite;
    SpriteType spriteType = SpriteType::Simple;
    FillDirection fillDirection = FillDirection::Horizontal;
    float fillAmount = 1;
    bool invertFill = false;
    // Image coordinates (u0, v0, u1, v1), v upward as for the canvas. After a horizontal or vertical
    // fill only the remaining part is here and `rect` is already cut to it; radial fills leave the
    // whole image for the renderer to cut by fillDirection and fillAmount.
    Vec4 uv{0, 0, 1, 1};
    // Sliced sprites: the image's border in its pixels (left, bottom, right, top); the corners keep
    // their pixel size and the edges and the centre stretch.
    Vec4 border{0, 0, 0, 0};

    // Texture: by content name, or an object set by code (the renderer's texture or render target).
    std::string texture;
    std::shared_ptr<void> textureObject;

    // Text: runs with their colours already combined with the label's colour.
    std::vector<TextRun> runs;
    float fontSize = 0;  // line height in virtual units
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    int effect = 0;  // Label::Effect
    Color effectColor;
    Vec2 effectDistance{1, 1};

    const Widget* widget = nullptr;  // valid for the frame only
};

// Text measuring. The renderer installs real font metrics; until then an approximation is used
// (0.55 x font size per character, font size per line).
struct TextMetrics {
    // Size of plain text (no markup) at a font size, in virtual units.
    static std::function<Vec2(std::string_view text, float fontSize)> measure;
    static Vec2 approximate(std::string_view text, float fontSize);
};

// Which screen edge or corner a widget sticks to.
enum class Anchor { None, TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
enum class Stretch { None, Horizontal, Vertical, Both };

// Base of every visible element; on its own an invisible rectangle (a container or a touch area).
class Widget : public Behaviour {
public:
    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    int depth = 0;
    Color color = Color::white();
    // Touches and the mouse reach this widget (buttons, sliders and inputs switch it on).
    bool raycastTarget = false;
    // Kept at a screen edge: the pivot is placed at that edge point plus `anchorOffset` (UI units).
    Anchor anchor = Anchor::None;
    Vec2 anchorOffset{0, 0};
    // Sized to the screen (in UI units, divided by the inherited scale).
    Stretch stretch = Stretch::None;

    void visit(FieldVisitor& v) override;

    float alpha() const { return color.a; }
    void setAlpha(float a) { color.a = clamp01(a); }
    // Own alpha times the alpha of every widget above it.
    float finalAlpha() const;
    Color finalColor() const;

    // Shown: enabled and its object active in the hierarchy. Hidden widgets are neither drawn nor hit.
    bool visible() const { return isActiveAndEnabled(); }
    void setVisible(bool on) { setEnabled(on); }

    // The UIRoot this widget lies under (nullptr when none).
    UIRoot* root() const;
    // Own rectangle in local units: x, y of the bottom-left corner, then width, height.
    Vec4 localRect() const;
    // The four corners in UI space: bottom-left, top-left, top-right, bottom-right.
    std::vector<Vec2> uiCorners() const;
    // Axis-aligned bounds of the corners in UI space (x0, y0, x1, y1).
    Vec4 uiBounds() const;
    // Whether a UI-space point lies inside the (possibly rotated) rectangle.
    bool containsUI(Vec2 ui) const;
    // Pivot position in UI space.
    Vec2 uiPosition() const;
    // Moves the pivot to a UI-space point (keeps the z of the local position).
    void setUIPosition(Vec2 ui);
    // A UI-space delta expressed in the parent's local units.
    Vec3 uiDeltaToLocal(Vec2 uiDelta) const;

    // Adds this widget's commands (none for a plain widget). `clip` is the current clip, if any.
    virtual void draw(std::vector<UIDrawCommand>& out, const UIRect* clip) const;
    // Applies the anchor and the stretch against the root's screen; called by the root each frame.
    void applyAnchor();

protected:
    // Fills the geometry fields of a command (rect, rotation, pivot, colour, depth, clip).
    void fillGeometry(UIDrawCommand& c, const UIRect* clip) const;
    // Root-relative transform of this widget.
    Mat4 toRoot() const;
};

class Label : public Widget {
public:
    enum class Effect { None, Shadow, Outline };
    enum class Overflow { Clamp, ResizeFreely };

    std::string text;
    int fontSize = 20;
    HAlign alignment = HAlign::Left;
    VAlign verticalAlignment = VAlign::Middle;
    // With a key, the text is the localised text of the key, refreshed when the language changes.
    std::string key;
    bool supportMarkup = true;
    Effect effect = Effect::None;
    Color effectColor = Color::black();
    Vec2 effectDistance{1, 1};
    Overflow overflow = Overflow::Clamp;

    void visit(FieldVisitor& v) override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    void setText(std::string t);
    // Sets the key and the text at once (an empty key keeps the text).
    void setKey(std::string k);
    // Re-reads the localised text of the key.
    void localize();
    // The text cut into runs (markup parsed unless supportMarkup is off).
    std::vector<TextRun> runs() const;
    // The text as printed (markup stripped).
    std::string printedText() const;
    Vec2 printedSize() const;

    void draw(std::vector<UIDrawCommand>& out, const UIRect* clip) const override;

private:
    int listener_ = 0;
};

class Sprite : public Widget {
public:
    std::string atlas;
    std::string spriteName;  // empty: a plain rectangle of the colour
    SpriteType type = SpriteType::Simple;  // "spriteType" in content ("type" names the component)
    FillDirection fillDirection = FillDirection::Horizontal;
    float fillAmount = 1;
    bool invert = false;
    // For sliced sprites: left, bottom, right, top in pixels of the image.
    Vec4 border{0, 0, 0, 0};

    void visit(FieldVisitor& v) override;
    void setFillAmount(float f) { fillAmount = clamp01(f); }
    void draw(std::vector<UIDrawCommand>& out, const UIRect* clip) const override;
};

class UITexture : public Widget {
public:
    std::string textureName;
    // Set by code: a texture or render target of the renderer; wins over textureName.
    std::shared_ptr<void> textureObject;
    Vec4 uvRect{0, 0, 1, 1};  // x, y, width, height in image coordinates (v upward)

    void visit(FieldVisitor& v) override;
    void draw(std::vector<UIDrawCommand>& out, const UIRect* clip) const override;
};

}  // namespace gw
