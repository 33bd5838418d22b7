#pragma once
// Images on the CPU, textures and render textures on the GPU, PNG files.
//
// Image rows run top to bottom, as in files. Textures are uploaded so that texture coordinate v = 0
// is the image's bottom row (meshes carry v upward); render textures come out the same way, so the
// renderer and the UI canvas treat both alike.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gw::gfx {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, top row first

    bool empty() const { return width <= 0 || height <= 0; }
    // Pixel at (x, y) counted from the top-left; {0,0,0,0} outside.
    std::uint32_t pixel(int x, int y) const;  // 0xAABBGGRR as laid out in memory
    std::uint8_t channel(int x, int y, int c) const;
};

// Both log and return an empty image / false on failure.
Image loadPng(const std::string& path);
bool savePng(const std::string& path, const Image& image);

enum class TextureFilter { Nearest, Linear, Mipmapped };
enum class TextureWrap { Repeat, Clamp };

class Texture {
public:
    // Null (logged) for an empty or inconsistent image.
    static std::shared_ptr<Texture> fromImage(const Image& image, TextureFilter filter = TextureFilter::Mipmapped,
                                              TextureWrap wrap = TextureWrap::Repeat);
    static std::shared_ptr<Texture> fromRgba(int width, int height, const std::uint8_t* rgba,
                                             TextureFilter filter = TextureFilter::Mipmapped,
                                             TextureWrap wrap = TextureWrap::Repeat);
    static std::shared_ptr<Texture> fromPng(const std::string& path, TextureFilter filter = TextureFilter::Mipmapped,
                                            TextureWrap wrap = TextureWrap::Repeat);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Replaces a region (top-left origin, image rows top first). Logs and ignores out-of-range regions.
    void update(int x, int y, int w, int h, const std::uint8_t* rgba);

    unsigned glId() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }

protected:
    Texture() = default;
    unsigned id_ = 0;
    int width_ = 0, height_ = 0;
    bool mipmapped_ = false;
};

// A colour texture with a depth buffer that cameras render into (the minimap).
class RenderTexture : public Texture {
public:
    static std::shared_ptr<RenderTexture> create(int width, int height);
    ~RenderTexture();

    unsigned framebuffer() const { return fbo_; }
    // Reads the colour back into an image, top row first.
    Image read() const;

private:
    RenderTexture() = default;
    unsigned fbo_ = 0, depth_ = 0;
};

// Reads a region of the bound framebuffer (GL origin bottom-left) into an image, top row first.
Image readFramebuffer(int x, int y, int width, int height);

}  // namespace gw::gfx
