// The UI toolkit's draw commands on the 2D canvas. Each root lays its commands out in its own UI
// area (the virtual size, widened in fixed-height mode); they are mapped through window pixels into
// the canvas's virtual space, so roots of any size and scaling land where their hit tests expect.

#include <algorithm>
#include <filesystem>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/resource_path.h"
#include "platform/gfx/ui_canvas.h"
#include "platform/render/render_texture.h"
#include "platform/runtime/render_bridge.h"
#include "platform/ui/ui_root.h"
#include "platform/ui/widget.h"

namespace gw {

namespace {

// Field-by-field copy from the UI toolkit's colour type to the canvas's; values pass through
// unscaled.
gfx::Colour toColour(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// A sprite or plain rectangle in its sprite type; tex is null for a plain colour. Slice borders and
// tiles are in image pixels, which are UI units: f of them make one canvas unit.
void drawSprite(gfx::UiCanvas& canvas, const UIDrawCommand& c, const gfx::Texture* tex, const gfx::Texture& white,
                const gfx::Rect& rect, float f, const gfx::ImageStyle& style) {
    // Cases that return have drawn the command themselves. Those that break, Simple and the
    // horizontal and vertical fills, share the plain drawing at the end.
    switch (c.spriteType) {
        case SpriteType::Sliced:
            canvas.slicedImage(tex, rect, c.border, f, style);
            return;
        case SpriteType::Tiled:
            canvas.tiledImage(tex, rect, f, style);
            return;
        case SpriteType::Filled: {
            const FillDirection d = c.fillDirection;
            if (d == FillDirection::Horizontal || d == FillDirection::Vertical) break;  // already cut
            // Radial90 sweeps a quarter and Radial180 a half; a direction that is none of the four
            // tested here becomes a full circle.
            const gfx::RadialFill fill = d == FillDirection::Radial90    ? gfx::RadialFill::Quarter
                                         : d == FillDirection::Radial180 ? gfx::RadialFill::Half
                                                                         : gfx::RadialFill::Full;
            canvas.radialImage(tex, rect, fill, c.fillAmount, c.invertFill, style);
            return;
        }
        case SpriteType::Simple:
            break;
    }
    // An unrotated plain colour goes out as a bare rectangle. A rotated one needs the image path,
    // so it borrows the white texture with full 0..1 coordinates and gets its colour from the tint
    // alone.
    if (!tex && style.rotationDegrees == 0.0f)
        canvas.rect(rect, style.tint);
    else
        canvas.image(tex ? *tex : white, rect, style.tint, tex ? style.uv : gfx::Rect{0, 0, 1, 1}, style.rotationDegrees,
                     style.pivot);
}

// Piece of one run that lies on one line. The run pointer and the text view point into the draw
// command, so a segment must not outlive it. The width is in canvas units, measured at the size
// the piece is drawn.
struct Segment {
    const TextRun* run;
    std::string_view text;
    float width;
};

}  // namespace

void RenderBridge::drawUi(glm::ivec2 fb) {
    UIRoot::setScreenSize(Vec2(fb));
    canvas_->begin(fb);
    // Roots in the order they take pointers last: higher UI camera depth on top.
    std::vector<UIRoot*> roots = uiRoots_;
    auto depthOf = [](const UIRoot* r) {
        const auto* cam = r->getComponent<UICamera>();
        return cam ? cam->depth : 0;
    };
    // A root without a UICamera counts as depth 0. The sort is stable, so roots of equal depth
    // keep their order in uiRoots_, and it works on a copy, so that list is not reordered.
    std::stable_sort(roots.begin(), roots.end(), [&](const UIRoot* a, const UIRoot* b) { return depthOf(a) < depthOf(b); });
    std::vector<UIDrawCommand> commands;
    for (UIRoot* r : roots) {
        commands.clear();
        r->collectDrawList(commands);
        // Root canvas units -> window pixels -> canvas virtual units.
        const float k = r->pixelScale();
        // Centres the root's area in the window. With a 1920x1080 window, k = 2 and a UI size of
        // 1000x500, the offset is (-40, 40): an area larger than the window sticks out equally on
        // both sides.
        const Vec2 rootOffset = (Vec2(fb) - r->uiSize() * k) * 0.5f;
        const float f = k / canvas_->scale();
        // Together f and t replace the trip through window pixels: canvas = ui * f + t. With k =
        // 2, canvas scale 4, root offset 40 and canvas offset 0, f is 0.5 and t is 10, so UI x 100
        // lands at 60, the same as (100 * 2 + 40) / 4.
        const glm::vec2 t = (rootOffset - canvas_->offset()) / canvas_->scale();
        for (const UIDrawCommand& c : commands) drawCommand(c, f, t);
    }
    canvas_->end(&renderer_->stats());
}

void RenderBridge::drawCommand(const UIDrawCommand& c, float f, glm::vec2 t) {
    // Positions are scaled and shifted, sizes only scaled.
    auto map = [&](const UIRect& r) { return gfx::Rect{r.x * f + t.x, r.y * f + t.y, r.w * f, r.h * f}; };
    const gfx::Rect rect = map(c.rect);
    // The clip pushed here is popped after the switch. Every case must therefore leave by break; a
    // return would keep the clip on the stack for the commands that follow.
    if (c.clipped) canvas_->pushClip(map(c.clip));
    // The command stores two corners, the canvas wants origin and size: (0.25, 0, 0.75, 1) becomes
    // x 0.25, y 0, width 0.5, height 1.
    const gfx::Rect uv{c.uv.x, c.uv.y, c.uv.z - c.uv.x, c.uv.w - c.uv.y};
    const gfx::Colour colour = toColour(c.color);
    const gfx::ImageStyle style{colour, uv, c.rotation, c.pivot};

    switch (c.kind) {
        case UIDrawCommand::Kind::Rect:
            drawSprite(*canvas_, c, nullptr, *white_, rect, f, style);
            break;
        case UIDrawCommand::Kind::Sprite: {
            // Atlases are folders of images under content/textures: ATLAS/NAME.png, or NAME.png.
            const gfx::Texture* tex = nullptr;
            // The atlas path is requested only when textures_ already holds the key or the file
            // exists; otherwise the name without its atlas is tried below. Testing textures_ first
            // avoids a disk lookup for a known key, and the error_code overload reports a failed
            // lookup as false instead of throwing.
            if (!c.atlas.empty()) {
                const std::string key = c.atlas + "/" + c.sprite + ".png";
                std::error_code ec;
                const auto path = ResourcePath::texture(key);
                if (textures_.count(key) || (!path.empty() && std::filesystem::exists(path, ec))) tex = texture(key).get();
            }
            if (!tex) tex = texture(c.sprite + ".png").get();
            drawSprite(*canvas_, c, tex, *white_, rect, f, style);
            break;
        }
        case UIDrawCommand::Kind::Texture:
            if (const gfx::Texture* tex = uiTexture(c)) canvas_->image(*tex, rect, colour, uv, c.rotation, c.pivot);
            break;
        case UIDrawCommand::Kind::Text: {
            const float size = c.fontSize * f;
            if (size <= 0.0f || c.runs.empty()) break;
            // Lines of segments, each segment one run's text up to a line break.
            std::vector<std::vector<Segment>> lines(1);
            // Only a newline starts a line; a new run continues the current one. "a\n\nb" gives
            // three lines, the middle one without segments but still counted in the height.
            for (const TextRun& run : c.runs) {
                std::string_view s = run.text;
                while (true) {
                    const size_t nl = s.find('\n');
                    const std::string_view part = s.substr(0, nl);
                    if (!part.empty()) {
                        // This factor must match the size used when drawing, or alignment and the
                        // advance to the next segment would be off.
                        const float scale = (run.sub || run.sup) ? 0.7f : 1.0f;
                        lines.back().push_back({&run, part, canvas_->measureText(part, size * scale).x});
                    }
                    if (nl == std::string_view::npos) break;
                    lines.emplace_back();
                    s = s.substr(nl + 1);
                }
            }
            // Each line is exactly one font size high. Two lines of size 20 in a rectangle 100
            // high start 30 down for Middle and 60 down for Bottom; text taller than the rectangle
            // gets a negative shift and spills over the top.
            const float total = size * static_cast<float>(lines.size());
            float y = rect.y;
            if (c.valign == VAlign::Middle) y += (rect.h - total) * 0.5f;
            if (c.valign == VAlign::Bottom) y += rect.h - total;
            // Draws the whole block once, moved by shift. A given override colour replaces the
            // colour of each run, underline and strike included, which lets shadow and outline
            // reuse the same layout.
            auto drawLines = [&](glm::vec2 shift, const gfx::Colour* override) {
                float ly = y + shift.y;
                for (const auto& line : lines) {
                    float w = 0;
                    for (const Segment& s : line) w += s.width;
                    float x = rect.x + shift.x;
                    if (c.align == HAlign::Center) x += (rect.w - w) * 0.5f;
                    if (c.align == HAlign::Right) x += rect.w - w;
                    for (const Segment& s : line) {
                        const TextRun& run = *s.run;
                        const gfx::Colour col = override ? *override : toColour(run.color);
                        const float sz = (run.sub || run.sup) ? size * 0.7f : size;
                        // y grows downward, so subscript drops by 0.4 of the size, while
                        // superscript simply stays at the top of the line in its smaller size.
                        const float dy = run.sub ? size * 0.4f : 0.0f;
                        canvas_->text(s.text, {x, ly + dy}, sz, col);
                        // Bold is a second copy 4% of the size to the right. The segment width
                        // doesn't grow with it, so bold text takes the same room as normal text.
                        if (run.bold) canvas_->text(s.text, {x + size * 0.04f, ly + dy}, sz, col);
                        // The thickness never falls below one canvas unit: size 20 gives 1.2, size
                        // 10 gives 1 instead of 0.6.
                        if (run.underline) canvas_->rect({x, ly + size * 0.92f, s.width, std::max(1.0f, size * 0.06f)}, col);
                        if (run.strike) canvas_->rect({x, ly + size * 0.55f, s.width, std::max(1.0f, size * 0.06f)}, col);
                        x += s.width;
                    }
                    ly += size;
                }
            };
            const gfx::Colour effect = toColour(c.effectColor);
            // A distance, not a position, so it is scaled by f but not shifted by t.
            const glm::vec2 d = c.effectDistance * f;
            // Effects are drawn before the real text so that it covers them. Shadow is one shifted
            // copy, outline four copies at the diagonal corners.
            if (c.effect == static_cast<int>(Label::Effect::Shadow)) {
                drawLines({d.x, d.y}, &effect);
            } else if (c.effect == static_cast<int>(Label::Effect::Outline)) {
                for (glm::vec2 o : {glm::vec2(-d.x, -d.y), glm::vec2(d.x, -d.y), glm::vec2(-d.x, d.y), glm::vec2(d.x, d.y)})
                    drawLines(o, &effect);
            }
            drawLines({0, 0}, nullptr);
            break;
        }
    }
    if (c.clipped) canvas_->popClip();
}

}  // namespace gw
