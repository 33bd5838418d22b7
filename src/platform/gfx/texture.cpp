/*
 * Moves pixels between PNG files, CPU images and GL textures. Images keep their top row first
 * while GL counts rows from the bottom, so flipRows() sits at the crossings: uploads in fromRgba()
 * and update(), and downloads in readFramebuffer(). The factories check sizes before they touch GL
 * and return null on failure; fromPng() passes through fromImage() to fromRgba(). Creating or
 * updating a texture leaves it bound to GL_TEXTURE_2D on the active unit, and GL calls here need a
 * current context.
 */
#include "platform/gfx/texture.h"

#include <cstring>

#include <epoxy/gl.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/engine/log.h"

namespace gw::gfx {

namespace {

// Flips rows so that the first row uploaded is the image's bottom (GL's v = 0).
std::vector<std::uint8_t> flipRows(const std::uint8_t* rgba, int w, int h) {
    // Source row y lands in row h - 1 - y: with h = 3, row 0 goes to row 2 and row 1 stays.
    // Flipping twice restores the input, so the same function serves both directions.
    std::vector<std::uint8_t> out(static_cast<size_t>(w) * h * 4);
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) std::memcpy(&out[(h - 1 - y) * row], rgba + y * row, row);
    return out;
}

}  // namespace

std::uint32_t Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    std::uint32_t v;
    // Copied bytewise because the vector holds bytes, not aligned 32-bit values. Opaque red (255,
    // 0, 0, 255) reads as 0xFF0000FF on a little-endian machine.
    std::memcpy(&v, &rgba[(static_cast<size_t>(y) * width + x) * 4], 4);
    return v;
}

std::uint8_t Image::channel(int x, int y, int c) const {
    // Returns 0 outside the image, which a caller can't tell from a stored 0.
    if (x < 0 || y < 0 || x >= width || y >= height || c < 0 || c > 3) return 0;
    return rgba[(static_cast<size_t>(y) * width + x) * 4 + c];
}

Image loadPng(const std::string& path) {
    Image img;
    int n = 0;
    // The last argument makes stb_image expand to four channels whatever the file has; n only
    // receives the file's own count. The format is detected from the contents, so the file need
    // not be a PNG.
    stbi_uc* data = stbi_load(path.c_str(), &img.width, &img.height, &n, 4);
    if (!data) {
        Log::error("gfx: cannot read image " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "?"));
        return {};
    }
    // The pixels are copied into the vector so that stb's buffer can be freed right here.
    img.rgba.assign(data, data + static_cast<size_t>(img.width) * img.height * 4);
    stbi_image_free(data);
    return img;
}

bool savePng(const std::string& path, const Image& image) {
    // The size check also keeps stb from reading past the vector, since it gets only a pointer and
    // a stride of width * 4 bytes.
    if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        Log::error("gfx: cannot save an empty image to " + path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        Log::error("gfx: cannot write " + path);
        return false;
    }
    return true;
}

std::shared_ptr<Texture> Texture::fromImage(const Image& image, TextureFilter filter, TextureWrap wrap) {
    // fromRgba() takes a bare pointer and cannot check its length, so it is done here. An empty 0
    // x 0 image passes this test and is turned down there.
    if (image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        Log::error("gfx: image size does not match its pixels");
        return nullptr;
    }
    return fromRgba(image.width, image.height, image.rgba.data(), filter, wrap);
}

std::shared_ptr<Texture> Texture::fromRgba(int width, int height, const std::uint8_t* rgba, TextureFilter filter,
                                           TextureWrap wrap) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || !rgba) {
        Log::error("gfx: bad texture size " + std::to_string(width) + " x " + std::to_string(height));
        return nullptr;
    }
    std::shared_ptr<Texture> t(new Texture());
    t->width_ = width;
    t->height_ = height;
    t->mipmapped_ = filter == TextureFilter::Mipmapped;
    const auto flipped = flipRows(rgba, width, height);
    glGenTextures(1, &t->id_);
    glBindTexture(GL_TEXTURE_2D, t->id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    const GLint mag = filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    // Only the shrinking filter may name mipmaps; GL has no such mode for magnification. Without
    // mipmaps it must be set too, because GL's default expects a full chain and the texture would
    // be incomplete.
    const GLint min = filter == TextureFilter::Mipmapped ? GL_LINEAR_MIPMAP_LINEAR : mag;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    const GLint w = wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
    // Has to follow the upload, since the smaller levels are computed from level 0.
    if (t->mipmapped_) glGenerateMipmap(GL_TEXTURE_2D);
    return t;
}

std::shared_ptr<Texture> Texture::fromPng(const std::string& path, TextureFilter filter, TextureWrap wrap) {
    const Image img = loadPng(path);
    if (img.empty()) return nullptr;
    return fromImage(img, filter, wrap);
}

Texture::~Texture() {
    if (id_) glDeleteTextures(1, &id_);
}

void Texture::update(int x, int y, int w, int h, const std::uint8_t* rgba) {
    if (!rgba || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > width_ || y + h > height_) {
        Log::error("gfx: texture update outside the texture");
        return;
    }
    const auto flipped = flipRows(rgba, w, h);
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // y counts from the top but GL from the bottom, so the region's lowest row becomes the start.
    // In a texture 64 high, y = 0 and h = 16 start at GL row 48.
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, height_ - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // Otherwise the smaller levels would still show the old pixels from afar.
    if (mipmapped_) glGenerateMipmap(GL_TEXTURE_2D);
}

std::shared_ptr<RenderTexture> RenderTexture::create(int width, int height) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        Log::error("gfx: bad render texture size " + std::to_string(width) + " x " + std::to_string(height));
        return nullptr;
    }
    std::shared_ptr<RenderTexture> t(new RenderTexture());
    t->width_ = width;
    t->height_ = height;
    glGenTextures(1, &t->id_);
    glBindTexture(GL_TEXTURE_2D, t->id_);
    // Allocates the storage without contents; rendering fills it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &t->depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, t->depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &t->fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->id_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t->depth_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Goes back to the window's framebuffer before the status is looked at, so a failure does not
    // leave this one bound. On failure the destructor frees what was made.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::error("gfx: render texture framebuffer incomplete");
        return nullptr;
    }
    return t;
}

// Frees only what this class adds; the colour texture goes with the base destructor. That one is
// not virtual, so the object must be deleted as a RenderTexture, which the shared_ptr made in
// create() remembers even when converted to a Texture pointer.
RenderTexture::~RenderTexture() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
}

Image RenderTexture::read() const {
    // The caller's binding is saved and put back, so reading in the middle of a frame doesn't
    // redirect later drawing.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    Image img = readFramebuffer(0, 0, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    return img;
}

Image readFramebuffer(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    std::vector<std::uint8_t> raw(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Rows arrive bottom first and are flipped below. The call waits until the GPU has finished
    // drawing the region.
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    Image img;
    img.width = width;
    img.height = height;
    img.rgba = flipRows(raw.data(), width, height);
    return img;
}

}  // namespace gw::gfx
