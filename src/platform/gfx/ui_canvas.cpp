/*
 * Draws 2D shapes, images and text in a fixed virtual coordinate space with y down, scaled to fit
 * the framebuffer and centred in it. Dear ImGui serves as the batcher: between begin() and end()
 * the drawing methods append to its background draw list, and end() sends the finished lists to GL
 * with this file's own shader. list_ is non-null just during that span, and outside it drawing
 * calls do nothing. Shape holds the geometry shared by the sliced, tiled and radial images. The
 * canvas has its own ImGui context, which begin() and end() make current.
 */
#include "platform/gfx/ui_canvas.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include <epoxy/gl.h>
#include <imgui.h>

#include "platform/engine/log.h"
#include "platform/gfx/gl_program.h"

namespace gw::gfx {

namespace {

// Rasterised sizes in pixels; between them the next larger one is scaled down.
constexpr float kFontSizes[] = {12, 16, 22, 30, 42, 60, 84};

// Latin with the accents of the game's languages, general punctuation and the euro sign.
const ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2000, 0x206F, 0x20AC, 0x20AC, 0};

// Positions arrive in virtual units, and uMap alone takes them to the framebuffer, so a resize
// changes one uniform and no vertices.
const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform vec4 uMap;  // virtual to NDC: scale xy, offset zw
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = vec4(aPos * uMap.xy + uMap.zw, 0.0, 1.0);
}
)";

// Filled shapes, glyphs and images share this shader. Plain shapes sample a white texel of the
// font atlas, which leaves just the vertex colour.
const char* kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTex;
out vec4 fragColour;
void main() { fragColour = vColour * texture(uTex, vUv); }
)";

// Packs to 8 bits per channel; components outside 0..1 are clamped by ImGui.
ImU32 toImColour(const Colour& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

// Carries the GL texture name inside ImGui's opaque id. end() casts it back the same way, so both
// conversions have to change together.
ImTextureID toTextureId(unsigned glId) { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(glId)); }

}  // namespace

struct UiCanvas::Gl {
    GlProgram program;
    GLint map = -1, tex = -1;
    GLuint fontTexture = 0, vao = 0, vbo = 0, ibo = 0;
    std::vector<ImFont*> fonts;  // parallel to kFontSizes

    // Runs after the body of ~UiCanvas(), when the ImGui context is already gone, and needs a
    // current GL context.
    ~Gl() {
        if (fontTexture) glDeleteTextures(1, &fontTexture);
        if (vao) glDeleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ibo) glDeleteBuffers(1, &ibo);
    }
};

UiCanvas::UiCanvas() : gl_(std::make_unique<Gl>()) {}

UiCanvas::~UiCanvas() {
    if (context_) ImGui::DestroyContext(context_);
}

std::unique_ptr<UiCanvas> UiCanvas::create(const std::string& fontPath, glm::vec2 virtualSize) {
    std::unique_ptr<UiCanvas> ui(new UiCanvas());
    // At least 1 x 1, because begin() divides by it.
    ui->virtual_ = glm::max(virtualSize, glm::vec2(1.0f));
    Gl& gl = *ui->gl_;
    if (!gl.program.build("ui", kUiVs, kUiFs)) return nullptr;
    gl.map = gl.program.uniform("uMap");
    gl.tex = gl.program.uniform("uTex");

    // The caller may have a context of its own. CreateContext() keeps an already current one, so
    // the new one is set by hand and the old one is put back once the atlas is done.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ui->context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(ui->context_);
    ImGuiIO& io = ImGui::GetIO();
    // end() draws with a base vertex, so large lists (many tiles) may pass 64K vertices.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    // Without these two, ImGui would write its settings and log files into the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Checked up front because ImGui may assert on a font file it cannot open.
    const bool haveFont = std::filesystem::exists(fontPath);
    if (!haveFont) Log::error("gfx: font " + fontPath + " not found; using the built-in font");
    for (float px : kFontSizes) {
        ImFontConfig cfg;
        cfg.SizePixels = px;
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        ImFont* f = haveFont ? io.Fonts->AddFontFromFileTTF(fontPath.c_str(), px, &cfg, kGlyphRanges) : nullptr;
        // Some font is pushed for each size even if loading fails, so that gl.fonts keeps the same
        // indices as kFontSizes.
        if (!f) f = io.Fonts->AddFontDefault(&cfg);
        gl.fonts.push_back(f);
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // This builds the atlas. The glyph ranges are read here, not when the font was added, so the
    // array has to live at least this long; the white texel's position is known only afterwards.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    glGenTextures(1, &gl.fontTexture);
    glBindTexture(GL_TEXTURE_2D, gl.fontTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    io.Fonts->SetTexID(toTextureId(gl.fontTexture));
    ui->whiteUv_ = {io.Fonts->TexUvWhitePixel.x, io.Fonts->TexUvWhitePixel.y};
    // GL has its copy by now, so the CPU pixels can go. The glyph metrics stay for measuring and
    // layout.
    io.Fonts->ClearTexData();
    ImGui::SetCurrentContext(previous);

    glGenVertexArrays(1, &gl.vao);
    glGenBuffers(1, &gl.vbo);
    glGenBuffers(1, &gl.ibo);
    // The VAO records the attribute layout and the index buffer. end() refills the same buffer
    // names, so this setup is done once.
    glBindVertexArray(gl.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    // GL_TRUE maps the colour bytes 0..255 to 0..1 for the shader.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, col)));
    glBindVertexArray(0);
    return ui;
}

void UiCanvas::begin(glm::ivec2 framebufferSize) {
    framebuffer_ = glm::max(framebufferSize, glm::ivec2(1));
    // The smaller ratio fits the whole virtual area, and the rest becomes equal margins. A virtual
    // 1920 x 1080 in 2560 x 1600 gives min(1.333, 1.481) = 1.333, an image 1440 high and an offset
    // of (0, 80).
    scale_ = std::min(framebuffer_.x / virtual_.x, framebuffer_.y / virtual_.y);
    offset_ = (glm::vec2(framebuffer_) - virtual_ * scale_) * 0.5f;
    ImGui::SetCurrentContext(context_);
    if (list_) ImGui::EndFrame();  // the previous frame was never ended: drop it
    ImGuiIO& io = ImGui::GetIO();
    // ImGui works in virtual units, so its clip rectangles come out in them too and end() has to
    // convert them.
    io.DisplaySize = ImVec2(virtual_.x, virtual_.y);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    list_ = ImGui::GetBackgroundDrawList();
    clipDepth_ = 0;
}

// Picks by the height on screen, not by the virtual size, to keep glyphs sharp. Size 20 at scale
// 1.333 is 26.7 pixels and takes the 30 font; above 84 the largest font is scaled up.
ImFont* UiCanvas::fontFor(float size) const {
    const float px = size * scale_;
    for (size_t i = 0; i < gl_->fonts.size(); ++i)
        if (kFontSizes[i] >= px) return gl_->fonts[i];
    return gl_->fonts.back();
}

void UiCanvas::rect(const Rect& r, const Colour& colour, float rounding) {
    if (!list_) return;
    list_->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), toImColour(colour), rounding);
}

void UiCanvas::rectOutline(const Rect& r, const Colour& colour, float thickness, float rounding) {
    if (!list_) return;
    list_->AddRect(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), toImColour(colour), rounding, 0, thickness);
}

void UiCanvas::image(const Texture& texture, const Rect& r, const Colour& tint, const Rect& uv, float rotationDegrees,
                     glm::vec2 pivot) {
    if (!list_) return;
    // The pivot is a fraction of the rect measured from its top-left, so y = 0 turns about the top
    // edge.
    const glm::vec2 p(r.x + r.w * pivot.x, r.y + r.h * pivot.y);
    const float a = glm::radians(rotationDegrees), c = std::cos(a), s = std::sin(a);
    // Counter-clockwise on a y-down screen.
    auto corner = [&](float x, float y) {
        const glm::vec2 d = glm::vec2(x, y) - p;
        // At 90 degrees c = 0 and s = 1, so a corner one unit right of the pivot moves to one unit
        // above it.
        return ImVec2(p.x + d.x * c + d.y * s, p.y - d.x * s + d.y * c);
    };
    // The top corners get uv.y + uv.h because v grows upward while the canvas's y grows downward.
    list_->AddImageQuad(toTextureId(texture.glId()), corner(r.x, r.y), corner(r.x + r.w, r.y),
                        corner(r.x + r.w, r.y + r.h), corner(r.x, r.y + r.h), ImVec2(uv.x, uv.y + uv.h),
                        ImVec2(uv.x + uv.w, uv.y + uv.h), ImVec2(uv.x + uv.w, uv.y), ImVec2(uv.x, uv.y),
                        toImColour(tint));
}

// Points of a rect's 0..1 space (y down) placed on the canvas and turned as the style says, written
// into the draw list as fans. A null texture draws the tint with the font atlas's white texel.
struct UiCanvas::Shape {
    // Comes from the canvas's current frame, so a Shape must not outlive the call that made it.
    ImDrawList* list;
    bool plain;
    ImVec2 white;
    Rect r;
    // The pivot in canvas units. Points are turned about it after they are placed, so the many
    // pieces of one image turn as a whole.
    glm::vec2 p;
    float c, s;
    ImU32 col;

    Shape(const UiCanvas& ui, const Texture* texture, const Rect& rect, const ImageStyle& st)
        : list(ui.list_), plain(texture == nullptr), white(ui.whiteUv_.x, ui.whiteUv_.y), r(rect),
          p(rect.x + rect.w * st.pivot.x, rect.y + rect.h * st.pivot.y), col(toImColour(st.tint)) {
        const float a = glm::radians(st.rotationDegrees);
        c = std::cos(a);
        s = std::sin(a);
        // Pushed once for the whole shape, so its pieces can share a draw command. The destructor
        // pops under the same test, which keeps ImGui's texture stack balanced.
        if (visible()) list->PushTextureID(toTextureId(texture ? texture->glId() : ui.gl_->fontTexture));
    }
    ~Shape() {
        if (visible()) list->PopTextureID();
    }
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;

    // Rejects fully transparent and empty shapes. Callers return on false before they divide by
    // r.w and r.h.
    bool visible() const { return (col & IM_COL32_A_MASK) != 0 && r.w > 0.0f && r.h > 0.0f; }

    ImVec2 place(glm::vec2 n) const {
        // Counter-clockwise on a y-down screen, as image() turns.
        const glm::vec2 d = glm::vec2(r.x + n.x * r.w, r.y + n.y * r.h) - p;
        return ImVec2(p.x + d.x * c + d.y * s, p.y - d.x * s + d.y * c);
    }

    // A fan about points[0]: right for convex polygons and for ones star-shaped about their first point.
    void fan(const glm::vec2* points, const glm::vec2* uvs, int n) {
        if (n < 3) return;
        // Reserves exactly what is written below: n points make n - 2 triangles, so 5 points take
        // 9 indices and 5 vertices. Writing another number would corrupt the list.
        list->PrimReserve((n - 2) * 3, n);
        const auto base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);  // read after a possible new offset
        // Four points give the triangles 0, 1, 2 and 0, 2, 3.
        for (int i = 1; i + 1 < n; ++i) {
            list->PrimWriteIdx(base);
            list->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
            list->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
        }
        for (int i = 0; i < n; ++i)
            list->PrimWriteVtx(place(points[i]), plain ? white : ImVec2(uvs[i].x, uvs[i].y), col);
    }

    // n0, n1: top-left and bottom-right in 0..1 space; t0, t1: the texture coordinates there.
    void quad(glm::vec2 n0, glm::vec2 n1, glm::vec2 t0, glm::vec2 t1) {
        // Cells with no area are dropped, which happens when a border is zero or two borders use
        // up the whole side.
        if (n1.x <= n0.x || n1.y <= n0.y) return;
        const glm::vec2 pts[4] = {n0, {n1.x, n0.y}, n1, {n0.x, n1.y}};
        const glm::vec2 uvs[4] = {t0, {t1.x, t0.y}, t1, {t0.x, t1.y}};
        fan(pts, uvs, 4);
    }

    // The whole rect with the whole uv area.
    void whole(const Rect& uv) { quad({0, 0}, {1, 1}, {uv.x, uv.y + uv.h}, {uv.x + uv.w, uv.y}); }
};

// Draws a 3 x 3 grid in which the corners keep their size, the edges stretch along one axis and
// the middle along both. border is in texture pixels, ordered left, bottom, right, top, and
// pixelScale is the number of canvas units per texture pixel.
void UiCanvas::slicedImage(const Texture* texture, const Rect& r, glm::vec4 border, float pixelScale,
                           const ImageStyle& style) {
    if (!list_) return;
    Shape shape(*this, texture, r, style);
    if (!shape.visible()) return;
    const Rect& uv = style.uv;
    border = glm::max(border, glm::vec4(0.0f));
    // Without a texture or borders there is nothing to keep unstretched, so one quad does.
    if (!texture || texture->width() <= 0 || texture->height() <= 0 || border == glm::vec4(0.0f)) {
        shape.whole(uv);
        return;
    }
    // Borders in canvas units, shrunk together where the two of an axis do not fit.
    glm::vec4 b = border * std::max(pixelScale, 0.0f);
    // Shrinks both borders by the same factor and so keeps their ratio. Borders of 30 and 30 in a
    // room of 40 get k = 40 / 60 and become 20 each, which leaves no middle. The sum is tested
    // above zero to avoid dividing by it.
    auto fit = [](float& lo, float& hi, float room) {
        if (lo + hi > room && lo + hi > 0.0f) {
            const float k = room / (lo + hi);
            lo *= k;
            hi *= k;
        }
    };
    fit(b.x, b.z, r.w);
    fit(b.y, b.w, r.h);
    // Borders in texture coordinates, likewise kept inside the uv area.
    glm::vec4 t = border / glm::vec4(texture->width(), texture->height(), texture->width(), texture->height());
    fit(t.x, t.z, std::abs(uv.w));
    fit(t.y, t.w, std::abs(uv.h));
    // Grid lines as fractions of the rect, left to right. Index i here matches index i in us, and
    // ys pairs with vs the same way.
    const float xs[4] = {0.0f, b.x / r.w, 1.0f - b.z / r.w, 1.0f};
    const float ys[4] = {0.0f, b.w / r.h, 1.0f - b.y / r.h, 1.0f};  // top first, y down
    const float us[4] = {uv.x, uv.x + t.x, uv.x + uv.w - t.z, uv.x + uv.w};
    const float vs[4] = {uv.y + uv.h, uv.y + uv.h - t.w, uv.y + t.y, uv.y};  // v upward
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            shape.quad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]});
}

void UiCanvas::tiledImage(const Texture* texture, const Rect& r, float pixelScale, const ImageStyle& style) {
    if (!list_) return;
    Shape shape(*this, texture, r, style);
    if (!shape.visible()) return;
    const Rect& uv = style.uv;
    // The canvas size of one tile: a 64-pixel texture with half its width in uv and pixelScale 2
    // makes tiles 64 wide.
    const float tw = texture ? texture->width() * std::abs(uv.w) * pixelScale : 0.0f;
    const float th = texture ? texture->height() * std::abs(uv.h) * pixelScale : 0.0f;
    // Written as a negation so that NaN also lands here, as do a missing texture and a pixelScale
    // of zero or less.
    if (!(tw > 0.0f) || !(th > 0.0f)) {
        shape.whole(uv);
        return;
    }
    // Counts the started tiles: a width of 100 with tiles of 32 gives 4 columns, the last one 4
    // wide.
    const float nx = std::ceil(r.w / tw), ny = std::ceil(r.h / th);
    constexpr float kMaxTiles = 16384.0f;
    // Compared as floats, before the casts to int, so that a tiny tile size can't overflow the
    // count.
    if (nx * ny > kMaxTiles) {
        // Too many to cut one by one: let the texture's own wrap repeat it.
        shape.quad({0, 0}, {1, 1}, {uv.x, uv.y + uv.h * r.h / th}, {uv.x + uv.w * r.w / tw, uv.y});
        return;
    }
    // From the bottom-left corner, as UI rects are placed; the last column and the top row are cut.
    for (int j = 0; j < static_cast<int>(ny); ++j) {
        // Row 0 sits at the bottom although y runs down, so the rows are measured back from r.h.
        // The top row stops at 0.
        const float bottom = r.h - j * th, top = std::max(r.h - (j + 1) * th, 0.0f);
        const float fy = (bottom - top) / th;
        for (int i = 0; i < static_cast<int>(nx); ++i) {
            const float left = i * tw, right = std::min((i + 1) * tw, r.w);
            // The share of the tile that is visible also cuts the texture coordinates, so a cut
            // tile is cropped, not squeezed. In the example above the last column has fx = 4 / 32
            // = 0.125.
            const float fx = (right - left) / tw;
            shape.quad({left / r.w, top / r.h}, {right / r.w, bottom / r.h}, {uv.x, uv.y + uv.h * fy},
                       {uv.x + uv.w * fx, uv.y});
        }
    }
}

namespace {

// Direction of an angle measured clockwise from up, on a y-down screen.
glm::vec2 clockwiseDirection(float degrees) {
    // 0 degrees gives (0, -1), which is up, and 90 gives (1, 0), which is right.
    const float a = glm::radians(degrees);
    glm::vec2 d(std::sin(a), -std::cos(a));
    // Rays along an edge through a point on that edge must not come out as leaving it at once.
    if (std::abs(d.x) < 1e-6f) d.x = 0.0f;
    // In floats -cos(90 degrees) comes out near 4e-8 instead of 0. From (0.5, 1) on the bottom
    // edge that counts as heading down, and exitPoint() would stop at once with t = 0.
    if (std::abs(d.y) < 1e-6f) d.y = 0.0f;
    return d;
}

// Where a ray from o (inside or on the unit square) leaves the square.
glm::vec2 exitPoint(glm::vec2 o, glm::vec2 d) {
    // Takes the nearer of the edges the ray heads for. From (0.5, 0.5) towards (0.707, -0.707)
    // both are at t = 0.707, which is the corner (1, 0).
    float t = FLT_MAX;
    for (int k = 0; k < 2; ++k) {
        if (d[k] > 0.0f) t = std::min(t, (1.0f - o[k]) / d[k]);
        if (d[k] < 0.0f) t = std::min(t, -o[k] / d[k]);
    }
    // A zero direction meets no edge and returns the origin. The clamp removes rounding beyond the
    // square.
    return t == FLT_MAX ? o : glm::clamp(o + d * t, glm::vec2(0.0f), glm::vec2(1.0f));
}

}  // namespace

// Fills a growing sector of the rect, cut off at its edges. The sector is built in 0..1 space, so
// on a rect that is not square the angles stretch with it. An amount of zero, below zero or NaN
// draws nothing.
void UiCanvas::radialImage(const Texture* texture, const Rect& r, RadialFill fill, float amount, bool invert,
                           const ImageStyle& style) {
    if (!list_ || !(amount > 0.0f)) return;
    Shape shape(*this, texture, r, style);
    if (!shape.visible()) return;
    amount = std::min(amount, 1.0f);
    // Centre of the turn in 0..1 space, the clockwise start angle and the whole sweep.
    glm::vec2 o;
    float start, full;
    switch (fill) {
        // Quarter turns about the bottom-left from up to right, Half about the middle of the
        // bottom edge from left over the top to right, and the default case makes a full turn
        // about the centre from the top.
        case RadialFill::Quarter: o = {0.0f, 1.0f}, start = 0.0f, full = 90.0f; break;
        case RadialFill::Half: o = {0.5f, 1.0f}, start = -90.0f, full = 180.0f; break;
        default: o = {0.5f, 0.5f}, start = 0.0f, full = 360.0f; break;
    }
    const float sweep = full * amount;
    // Inverting keeps the far end fixed and lets the start move back. Quarter with amount 0.25
    // covers 0 to 22.5 degrees, inverted 67.5 to 90.
    const float lo = invert ? start + full - sweep : start, hi = lo + sweep;

    // The sector's outline: the centre, the start ray's end, the square's corners inside the
    // sector in angle order, the end ray's end.
    glm::vec2 pts[8];
    // At most 7 points are used: the centre, two ray ends and four corners.
    int n = 0;
    pts[n++] = o;
    pts[n++] = exitPoint(o, clockwiseDirection(lo));
    struct Corner {
        float angle;
        glm::vec2 p;
    };
    Corner corners[4];
    int nc = 0;
    for (glm::vec2 q : {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)}) {
        const glm::vec2 d = q - o;
        // Quarter turns about a corner of the square, and that corner has no direction from
        // itself.
        if (glm::dot(d, d) < 1e-12f) continue;
        float a = glm::degrees(std::atan2(d.x, -d.y));
        // Moves the angle into the turn that begins at lo; the inner fmod can be negative, hence
        // the added 360. With lo = 0 the top-left corner, seen from the centre at -45 degrees,
        // becomes 315.
        a = lo + std::fmod(std::fmod(a - lo, 360.0f) + 360.0f, 360.0f);
        // A corner lying on one of the two rays is left out, because exitPoint() already supplies
        // that point.
        if (!(a > lo + 1e-3f && a < hi - 1e-3f)) continue;
        // Kept in angle order as they come (at most four).
        int k = nc++;
        // Insertion sort. With lo = 0 about the centre, the top-left corner comes first with 315,
        // and those at 45, 135 and 225 are slid in before it.
        for (; k > 0 && corners[k - 1].angle > a; --k) corners[k] = corners[k - 1];
        corners[k] = {a, q};
    }
    for (int i = 0; i < nc; ++i) pts[n++] = corners[i].p;
    // A centre fill of 0.75 ends at 270 degrees and gives centre, (0.5, 0), (1, 0), (1, 1), (0,
    // 1), (0, 0.5).
    pts[n++] = exitPoint(o, clockwiseDirection(hi));

    const Rect& uv = style.uv;
    glm::vec2 uvs[8];
    // The y of the points is turned over because v grows upward. The picture stays in place and is
    // uncovered, not bent.
    for (int i = 0; i < n; ++i) uvs[i] = {uv.x + pts[i].x * uv.w, uv.y + (1.0f - pts[i].y) * uv.h};
    shape.fan(pts, uvs, n);
}

// Works outside a frame as well, since it needs no draw list. The result is in virtual units, but
// the font it measures with depends on the scale of the latest begin().
glm::vec2 UiCanvas::measureText(std::string_view text, float size) const {
    const ImFont* font = fontFor(size);
    const ImVec2 s = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
    return {s.x, s.y};
}

void UiCanvas::text(std::string_view text, glm::vec2 pos, float size, const Colour& colour, HAlign h, VAlign v) {
    if (!list_ || size <= 0.0f) return;
    ImFont* font = fontFor(size);
    const glm::vec2 total = measureText(text, size);
    // Vertical alignment uses the whole block. Two lines of size 20 set to Middle at y = 100
    // measure 40 high and start at 80 and 100.
    float y = pos.y - (v == VAlign::Middle ? total.y * 0.5f : v == VAlign::Bottom ? total.y : 0.0f);
    const ImU32 col = toImColour(colour);
    size_t start = 0;
    // The <= lets an empty last line go through once; start then becomes size + 1 and ends the
    // loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const char* b = text.data() + start;
        const char* e = text.data() + end;
        const float w = font->CalcTextSizeA(size, FLT_MAX, 0.0f, b, e).x;
        // Lines are measured and placed one by one, because a single AddText() call would
        // left-align them to each other.
        const float x = pos.x - (h == HAlign::Centre ? w * 0.5f : h == HAlign::Right ? w : 0.0f);
        if (e > b) list_->AddText(font, size, ImVec2(x, y), col, b, e);
        y += size;
        start = end + 1;
    }
}

void UiCanvas::pushClip(const Rect& r) {
    if (!list_) return;
    // The last argument intersects with the clip already in force, so a nested clip can only
    // shrink the visible area.
    list_->PushClipRect(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), true);
    ++clipDepth_;
}

void UiCanvas::popClip() {
    // The counter covers only clips pushed here, so a surplus popClip() can't remove the base clip
    // that belongs to ImGui.
    if (!list_ || clipDepth_ == 0) return;
    list_->PopClipRect();
    --clipDepth_;
}

void UiCanvas::end(FrameStats* stats) {
    if (!list_) return;
    while (clipDepth_ > 0) popClip();
    // Another user of ImGui may have switched contexts since begin(), and Render() acts on the
    // current one.
    ImGui::SetCurrentContext(context_);
    ImGui::Render();
    // Ends the drawing span: later drawing calls and a second end() do nothing until the next
    // begin().
    list_ = nullptr;
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data || data->CmdListsCount == 0) return;

    Gl& gl = *gl_;
    glViewport(0, 0, framebuffer_.x, framebuffer_.y);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Colours are not premultiplied, so they are weighted by source alpha. Alpha itself uses
    // GL_ONE so that it builds up as coverage in the target instead of being multiplied by itself.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // uMap flips y, and ImGui's triangles don't follow the engine's front-face rule, so culling
    // could drop them.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    gl.program.use();
    // Virtual (y down) to framebuffer pixels to NDC (y up).
    const glm::vec2 sx(2.0f * scale_ / framebuffer_.x, -2.0f * scale_ / framebuffer_.y);
    // With the numbers from begin() (scale 1.333, offset 80, height 1600) virtual y = 0 maps to
    // 0.9 and y = 1080 to 0.9 - 1.8 = -0.9, which leaves equal margins above and below.
    const glm::vec2 ox(2.0f * offset_.x / framebuffer_.x - 1.0f, 1.0f - 2.0f * offset_.y / framebuffer_.y);
    setUniform(gl.map, glm::vec4(sx, ox));
    setUniform(gl.tex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(gl.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.ibo);
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* cl = data->CmdLists[n];
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cl->VtxBuffer.Size * sizeof(ImDrawVert)),
                     cl->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(cl->IdxBuffer.Size * sizeof(ImDrawIdx)),
                     cl->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : cl->CmdBuffer) {
            // Callback commands carry no geometry for this loop and are skipped, not run.
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            const glm::vec2 lo = toFramebuffer({cmd.ClipRect.x, cmd.ClipRect.y});
            const glm::vec2 hi = toFramebuffer({cmd.ClipRect.z, cmd.ClipRect.w});
            // Rounded outward, so a clip edge that falls inside a pixel keeps that pixel.
            const int x0 = static_cast<int>(std::floor(lo.x)), y0 = static_cast<int>(std::floor(lo.y));
            const int x1 = static_cast<int>(std::ceil(hi.x)), y1 = static_cast<int>(std::ceil(hi.y));
            if (x1 <= x0 || y1 <= y0) continue;
            // GL counts the scissor box from the bottom. In a framebuffer 1600 high, y0 = 80 and
            // y1 = 180 give a start of 1420 and a height of 100. Empty boxes were skipped above.
            glScissor(x0, framebuffer_.y - y1, x1 - x0, y1 - y0);
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.GetTexID())));
            // Indices count from the command's own vertex offset, and the base vertex adds it
            // back. This is what lets 16-bit indices reach beyond 64K vertices.
            glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                                     sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                     reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)),
                                     static_cast<GLint>(cmd.VtxOffset));
            if (stats) {
                stats->drawCalls++;
                stats->triangles += cmd.ElemCount / 3;
            }
        }
    }
    // Sets fixed values and does not restore what the caller had: depth test and culling are on
    // afterwards, blending and scissor off. The viewport, program and texture stay as set here.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
}

}  // namespace gw::gfx
