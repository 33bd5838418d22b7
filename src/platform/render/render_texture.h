#pragma once
// An off-screen image a camera can draw into (the minimap, mirrors). Only the description lives here;
// the GL renderer makes the real texture for each id.

#include <memory>
#include <string>

namespace gw {

class RenderTexture {
public:
    // A new texture, also found by name afterwards when the name is not empty (a later one of the same
    // name replaces it). Sizes are clamped to 1..8192.
    static std::shared_ptr<RenderTexture> create(int width, int height, const std::string& name = "");
    // By name; nullptr when none was made.
    static std::shared_ptr<RenderTexture> find(const std::string& name);
    static void clearNamed();  // tests

    int id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& name() const { return name_; }

private:
    int id_ = 0;
    int width_ = 0, height_ = 0;
    std::string name_;
};

}  // namespace gw
