#pragma once
// A camera as scene data: projection, clipping, per-layer cull distances, culling mask, depth order,
// viewport and an optional target texture. The GL renderer reads it; the point conversions here work
// headless with the screen size of gw::Screen (or the target texture's size).

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/render/ray.h"
#include "platform/render/render_texture.h"

namespace gw {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Behaviour {
public:
    static constexpr int kLayers = 32;

    // ---- fields (content names in visit())
    bool orthographic = false;
    float orthographicSize = 5.f;  // half the vertical extent in world units
    float fieldOfView = 60.f;      // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    std::vector<float> layerCullDistances = std::vector<float>(kLayers, 0.f);  // 0: up to the far clip
    int cullingMask = -1;  // bit per layer
    float depth = 0;       // cameras draw in increasing depth
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.f};
    Vec4 rect{0, 0, 1, 1};      // viewport x, y, width, height as fractions of the target
    std::string targetTextureName;  // content: a render texture by name ("" draws to the window)
    // Size of the named render texture, made on first use when nothing else made one of that name.
    int targetTextureWidth = 512;
    int targetTextureHeight = 512;

    void visit(FieldVisitor& v) override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // The first enabled camera tagged "MainCamera", else nullptr.
    static Camera* main();
    // Enabled cameras on active objects, in increasing depth.
    static std::vector<Camera*> allCameras();

    std::shared_ptr<RenderTexture> targetTexture() const;
    void setTargetTexture(std::shared_ptr<RenderTexture> t);

    // Sets all 32 distances; a list of another length is refused with a log line.
    void setLayerCullDistances(const std::vector<float>& distances);
    // The distance up to which objects of that layer are drawn (the far clip where the table says 0).
    float cullDistance(int layer) const;
    bool drawsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1; }

    // The pixel rectangle this camera draws into: x, y, width, height (origin bottom-left).
    Vec4 pixelRect() const;
    float pixelWidth() const { return pixelRect().z; }
    float pixelHeight() const { return pixelRect().w; }
    float aspect() const;

    // Matrices in the engine's left-handed convention: view space looks along +Z with +Y up, and the
    // projection maps visible depths to z in [-1, 1].
    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;

    // Screen points are pixels (origin bottom-left) with z the distance in front of the camera along
    // its forward axis; viewport points are the same in 0..1 of the camera's rect.
    Vec3 worldToScreenPoint(const Vec3& world) const;
    Vec3 worldToViewportPoint(const Vec3& world) const;
    Vec3 screenToWorldPoint(const Vec3& screen) const;
    Vec3 viewportToWorldPoint(const Vec3& viewport) const;
    Vec3 screenToViewportPoint(const Vec3& screen) const;
    Vec3 viewportToScreenPoint(const Vec3& viewport) const;
    Ray screenPointToRay(const Vec2& screen) const;
    Ray viewportPointToRay(const Vec2& viewport) const;

private:
    std::shared_ptr<RenderTexture> target_;
};

}  // namespace gw
