/*
 * Creates render texture descriptions with ids counted up from 1, and keeps the named ones in a
 * registry that shares ownership.
 */
#include "platform/render/render_texture.h"

#include <algorithm>
#include <map>

namespace gw {
namespace {
std::map<std::string, std::shared_ptr<RenderTexture>>& named() {
    static std::map<std::string, std::shared_ptr<RenderTexture>> m;
    return m;
}
}  // namespace

std::shared_ptr<RenderTexture> RenderTexture::create(int width, int height, const std::string& name) {
    static int nextId = 0;
    auto t = std::make_shared<RenderTexture>();
    t->id_ = ++nextId;
    t->width_ = std::clamp(width, 1, 8192);
    t->height_ = std::clamp(height, 1, 8192);
    t->name_ = name;
    // The registry's pointer keeps a named texture alive after its users let go, until the name is
    // reused or clearNamed() runs.
    if (!name.empty()) named()[name] = t;
    return t;
}

std::shared_ptr<RenderTexture> RenderTexture::find(const std::string& name) {
    auto it = named().find(name);
    return it == named().end() ? nullptr : it->second;
}

void RenderTexture::clearNamed() { named().clear(); }

}  // namespace gw
