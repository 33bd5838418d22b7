#pragma once
// Camera description and the one place where the engine's left-handed world meets GL's clip space.

#include <array>
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/gfx/types.h"

namespace gw::gfx {

class RenderTexture;

enum class ClearFlags { Sky, SolidColour, DepthOnly, Nothing };

struct Camera {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // identity looks along +Z with +Y up
    bool orthographic = false;
    float fieldOfView = 60.0f;       // vertical, degrees
    float orthographicSize = 5.0f;   // half the vertical extent, world units
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Rect viewport{0.0f, 0.0f, 1.0f, 1.0f};  // normalised to the target, origin bottom-left
    std::array<float, kLayerCount> layerCullDistances{};  // 0 means "use farClip"
    std::uint32_t cullingMask = kAllLayers;
    ClearFlags clearFlags = ClearFlags::Sky;
    Colour background{0.19f, 0.30f, 0.47f, 1.0f};  // for ClearFlags::SolidColour
    bool fog = true;                  // false ignores the scene's fog (a minimap seen from high up)
    float depth = 0.0f;               // cameras render in increasing depth
    RenderTexture* target = nullptr;  // not owned; null renders to the window
};

// Matrices and axes of a camera for one frame.
struct ClipSpace {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 viewProjection{1.0f};
    glm::vec3 position{0.0f};
    glm::vec3 forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};  // world space
    bool orthographic = false;
};

// aspect = viewport width / height in pixels.
ClipSpace makeClipSpace(const Camera& camera, float aspect);

// x, y in 0..1 of the viewport (origin bottom-left), z = distance along the view direction.
glm::vec3 worldToViewport(const ClipSpace& clip, const glm::vec3& world);

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0, 0, 1};
};
// The world ray through a viewport point (0..1, origin bottom-left).
Ray viewportToRay(const ClipSpace& clip, const glm::vec2& viewportPoint);

struct Frustum {
    std::array<glm::vec4, 6> planes{};  // xyz inward normal, w distance; inside when dot(n,p)+w >= 0

    static Frustum fromMatrix(const glm::mat4& viewProjection);
    bool intersectsSphere(const glm::vec3& centre, float radius) const;
    bool intersectsBox(const glm::vec3& min, const glm::vec3& max) const;
};

}  // namespace gw::gfx
