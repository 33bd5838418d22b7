#pragma once
// The 2D layer drawn over the 3D frame, through Dear ImGui draw lists and our own GL renderer for them.
//
// Coordinates are virtual: by default 1280 x 720, origin at the top-left, y downward. The virtual
// area is scaled uniformly to fit the window and centred (bars on the longer side stay clear).
// Text uses DejaVu Sans rasterised at several sizes; the nearest size at or above the on-screen
// pixel size is scaled to the exact size asked for.

#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/gfx/texture.h"
#include "platform/gfx/types.h"

struct ImDrawList;
struct ImFont;
struct ImGuiContext;

namespace gw::gfx {

enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Middle, Bottom };

// Where a radial fill turns about and where it starts, clockwise on screen unless inverted:
// Quarter about the bottom-left corner from the left edge toward the bottom edge; Half about the
// middle of the bottom edge from the left over the top; Full about the centre from the top.
// Inverted fills run counter-clockwise from where the clockwise sweep would end (a full turn still
// starts at the top). Angles are taken in the rect's 0..1 space, so the fill stretches with it.
enum class RadialFill { Quarter, Half, Full };

// How a textured shape is placed and turned: rotationDegrees counter-clockwise on screen about
// pivot (0..1 of the rect, top-left origin). tint multiplies the texture (or is the plain colour).
struct ImageStyle {
    Colour tint{1.0f};
    Rect uv{0.0f, 0.0f, 1.0f, 1.0f};  // texture coordinates, v upward
    float rotationDegrees = 0.0f;
    glm::vec2 pivot{0.5f, 0.5f};
};

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class UiCanvas {
public:
    // Needs a current GL context. A missing font file is logged and ImGui's built-in font used instead.
    static std::unique_ptr<UiCanvas> create(const std::string& fontPath = kDefaultFontPath,
                                            glm::vec2 virtualSize = {1280.0f, 720.0f});
    ~UiCanvas();
    UiCanvas(const UiCanvas&) = delete;
    UiCanvas& operator=(const UiCanvas&) = delete;

    // Starts a UI frame for a framebuffer of this pixel size.
    void begin(glm::ivec2 framebufferSize);
    // Draws what was submitted over the bound framebuffer; adds its draw calls to stats if given.
    void end(FrameStats* stats = nullptr);

    void rect(const Rect& r, const Colour& colour, float rounding = 0.0f);
    void rectOutline(const Rect& r, const Colour& colour, float thickness = 1.0f, float rounding = 0.0f);
    // A textured quad. uv is in texture coordinates (v upward, as for meshes; render textures too).
    // rotationDegrees turns the quad counter-clockwise on screen about pivot (0..1 of the rect).
    void image(const Texture& texture, const Rect& r, const Colour& tint = Colour(1.0f),
               const Rect& uv = {0.0f, 0.0f, 1.0f, 1.0f}, float rotationDegrees = 0.0f,
               glm::vec2 pivot = {0.5f, 0.5f});
    // The shapes below take a null texture for a plain colour (the tint).
    // Nine-slice: border is left, bottom, right, top in texture pixels, drawn at pixelScale canvas units
    // per texture pixel; corners keep that size, edges and centre stretch. Borders wider than the rect
    // shrink in proportion. Without a texture it is a plain rectangle.
    void slicedImage(const Texture* texture, const Rect& r, glm::vec4 border, float pixelScale,
                     const ImageStyle& style = {});
    // The texture's uv area repeated at its pixel size (times pixelScale) from the bottom-left corner;
    // the last row and column are cut. Without a texture it is a plain rectangle.
    void tiledImage(const Texture* texture, const Rect& r, float pixelScale, const ImageStyle& style = {});
    // The part of the image inside a sector (see RadialFill), amount 0..1 of the sweep, as a fan.
    void radialImage(const Texture* texture, const Rect& r, RadialFill fill, float amount, bool invert,
                     const ImageStyle& style = {});

    // Text anchored at pos by the alignment; lines split at '\n' are aligned each. size = line height
    // in virtual units.
    void text(std::string_view text, glm::vec2 pos, float size, const Colour& colour,
              HAlign h = HAlign::Left, VAlign v = VAlign::Top);
    glm::vec2 measureText(std::string_view text, float size) const;

    // Clip rectangles nest (each intersects the one outside it).
    void pushClip(const Rect& r);
    void popClip();

    glm::vec2 virtualSize() const { return virtual_; }
    float scale() const { return scale_; }
    glm::vec2 offset() const { return offset_; }  // framebuffer pixels of the virtual origin
    // Framebuffer pixel (top-left origin) to virtual coordinates, for hit testing touches.
    glm::vec2 toVirtual(glm::vec2 framebufferPixel) const { return (framebufferPixel - offset_) / scale_; }
    glm::vec2 toFramebuffer(glm::vec2 virtualPoint) const { return virtualPoint * scale_ + offset_; }

private:
    struct Gl;
    UiCanvas();
    ImFont* fontFor(float size) const;
    struct Shape;

    ImGuiContext* context_ = nullptr;
    ImDrawList* list_ = nullptr;
    std::unique_ptr<Gl> gl_;
    glm::vec2 virtual_{1280.0f, 720.0f};
    glm::ivec2 framebuffer_{1280, 720};
    float scale_ = 1.0f;
    glm::vec2 offset_{0.0f};
    glm::vec2 whiteUv_{0.0f};  // a white texel of the font atlas, for plain colours
    int clipDepth_ = 0;
};

}  // namespace gw::gfx
