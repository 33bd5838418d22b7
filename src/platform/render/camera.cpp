/*
 * Keeps a list of enabled cameras and turns each camera's settings into matrices, a pixel
 * rectangle, point conversions and rays. Conversions meet in viewport space: the matrices lead
 * there from the world, and pixelRect() links it to the screen. pixelRect() measures the target
 * texture if there is one, else Screen, so even asking for a projection can create a named
 * texture.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/log.h"
#include "platform/input/input.h"

namespace gw {
namespace {

// Holds plain pointers without owning them, in the order the cameras were enabled.
std::vector<Camera*>& registry() {
    static std::vector<Camera*> cams;
    return cams;
}

// Does nothing for a camera that is not listed, so onDisable and onDestroy can both call it.
void unregister(Camera* c) {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), c), r.end());
}

}  // namespace

GW_REGISTER_COMPONENT(Camera);

void Camera::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("orthographic", orthographic);
    v("orthographicSize", orthographicSize);
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("layerCullDistances", layerCullDistances);
    v("cullingMask", cullingMask);
    v("depth", depth);
    v("clearFlags", clearFlags);
    v("backgroundColor", backgroundColor);
    v("rect", rect);
    v("targetTexture", targetTextureName);
    v("targetTextureWidth", targetTextureWidth);
    v("targetTextureHeight", targetTextureHeight);
}

void Camera::onEnable() {
    // A second entry would make allCameras() return the camera twice.
    if (std::find(registry().begin(), registry().end(), this) == registry().end()) registry().push_back(this);
}
void Camera::onDisable() { unregister(this); }
void Camera::onDestroy() { unregister(this); }

Camera* Camera::main() {
    // With several matches the one enabled earliest wins; disabling and re-enabling a camera moves
    // it to the back.
    for (Camera* c : registry())
        if (c->alive() && c->isActiveAndEnabled() && c->compareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : registry())
        if (c->alive() && c->isActiveAndEnabled()) out.push_back(c);
    // Stable, so cameras of equal depth stay in the order they were enabled.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

std::shared_ptr<RenderTexture> Camera::targetTexture() const {
    // A texture set from code wins over the name. The named one is not stored in target_, so a
    // changed name counts from the next call.
    if (target_) return target_;
    if (targetTextureName.empty()) return nullptr;
    // A name in content stands for a render texture asset: the first camera to use it makes it, so
    // UI textures of the same name show what the camera draws.
    if (auto t = RenderTexture::find(targetTextureName)) return t;
    return RenderTexture::create(targetTextureWidth, targetTextureHeight, targetTextureName);
}

void Camera::setTargetTexture(std::shared_ptr<RenderTexture> t) {
    target_ = std::move(t);
    // Without this, targetTexture() would fall back to the name and the camera would not return to
    // the window.
    if (!target_) targetTextureName.clear();
}

void Camera::setLayerCullDistances(const std::vector<float>& distances) {
    if (distances.size() != static_cast<size_t>(kLayers)) {
        Log::error("Camera: layer cull distances need 32 entries, got " + std::to_string(distances.size()) + ".");
        return;
    }
    layerCullDistances = distances;
}

float Camera::cullDistance(int layer) const {
    // The table is a public field that can be loaded through visit(), so its length is checked
    // here too.
    if (layer < 0 || layer >= kLayers || static_cast<size_t>(layer) >= layerCullDistances.size()) return farClipPlane;
    const float d = layerCullDistances[static_cast<size_t>(layer)];
    return d > 0 ? std::min(d, farClipPlane) : farClipPlane;
}

Vec4 Camera::pixelRect() const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (auto t = targetTexture()) {
        w = static_cast<float>(t->width());
        h = static_cast<float>(t->height());
    }
    // Clamps the corners, not the size: a rect of (0.5, 0, 1, 1) on 800x600 ends at x 1, giving x
    // 400 and width 400.
    const float x0 = std::clamp(rect.x, 0.f, 1.f), y0 = std::clamp(rect.y, 0.f, 1.f);
    const float x1 = std::clamp(rect.x + rect.z, 0.f, 1.f), y1 = std::clamp(rect.y + rect.w, 0.f, 1.f);
    return Vec4(x0 * w, y0 * h, std::max(0.f, x1 - x0) * w, std::max(0.f, y1 - y0) * h);
}

float Camera::aspect() const {
    const Vec4 r = pixelRect();
    return r.w > 0 ? r.z / r.w : 1.f;
}

Mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Leaves out the object's scale, which would otherwise stretch the view.
    Mat4 camToWorld = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(camToWorld);
}

Mat4 Camera::projectionMatrix() const {
    // Keeps near above zero and far beyond near, as the projection divides by their difference.
    const float n = std::max(nearClipPlane, 1e-4f), f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        const float h = orthographicSize, w = h * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    const float fov = std::clamp(fieldOfView, 0.01f, 179.f) * kDeg2Rad;
    return glm::perspectiveLH_NO(fov, aspect(), n, f);
}

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
    const Vec4 view = worldToCameraMatrix() * Vec4(world, 1);
    const Vec4 clip = projectionMatrix() * view;
    // In perspective w is the view depth, which is 0 in the camera's own plane. Behind the camera
    // it is negative and mirrors x and y; callers can tell by the negative z returned.
    const float w = std::fabs(clip.w) > 1e-8f ? clip.w : 1e-8f;
    return Vec3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z);
}

Vec3 Camera::viewportToWorldPoint(const Vec3& vp) const {
    const float nx = vp.x * 2 - 1, ny = vp.y * 2 - 1;
    Vec3 local;
    if (orthographic) {
        const float h = orthographicSize;
        local = Vec3(nx * h * aspect(), ny * h, vp.z);
    } else {
        // Half the view height at distance 1: at 60 degrees it is about 0.577, so the top edge at
        // z 10 lies 5.77 above the axis.
        const float t = std::tan(std::clamp(fieldOfView, 0.01f, 179.f) * kDeg2Rad * 0.5f);
        local = Vec3(nx * vp.z * t * aspect(), ny * vp.z * t, vp.z);
    }
    const Transform& tr = transform();
    return tr.position() + tr.rotation() * local;
}

Vec3 Camera::viewportToScreenPoint(const Vec3& vp) const {
    const Vec4 r = pixelRect();
    return Vec3(r.x + vp.x * r.z, r.y + vp.y * r.w, vp.z);
}

Vec3 Camera::screenToViewportPoint(const Vec3& s) const {
    const Vec4 r = pixelRect();
    return Vec3(r.z > 0 ? (s.x - r.x) / r.z : 0.f, r.w > 0 ? (s.y - r.y) / r.w : 0.f, s.z);
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const { return viewportToScreenPoint(worldToViewportPoint(world)); }
Vec3 Camera::screenToWorldPoint(const Vec3& s) const { return viewportToWorldPoint(screenToViewportPoint(s)); }

Ray Camera::viewportPointToRay(const Vec2& vp) const {
    Ray r;
    r.origin = viewportToWorldPoint(Vec3(vp, nearClipPlane));
    if (orthographic) {
        r.direction = transform().forward();
    } else {
        r.direction = safeNormalize(r.origin - transform().position());
        // With nearClipPlane at 0 the origin is the camera position itself, which gives no
        // direction.
        if (r.direction == Vec3(0)) r.direction = transform().forward();
    }
    return r;
}

Ray Camera::screenPointToRay(const Vec2& s) const {
    return viewportPointToRay(Vec2(screenToViewportPoint(Vec3(s, 0))));
}

}  // namespace gw
