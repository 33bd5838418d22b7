#include "platform/gfx/camera.h"

#include <glm/gtc/matrix_transform.hpp>

namespace gw::gfx {

// The engine's world is left-handed: X right, Y up, Z forward, and a camera with identity rotation
// looks along +Z. GL's eye space is right-handed and looks along -Z. The view matrix is therefore the
// inverse of the camera's pose followed by a mirror of Z; after it, a standard right-handed GL
// projection (clip depth -1..1) applies. The mirror keeps the picture as the left-handed viewer sees
// it, so triangles that are clockwise seen from their front stay clockwise on screen: the renderer
// culls with glFrontFace(GL_CW) and the mesh generators emit clockwise fronts. Nothing else in the
// back end converts handedness.
ClipSpace makeClipSpace(const Camera& camera, float aspect) {
    ClipSpace c;
    const glm::quat rot = glm::normalize(camera.rotation);
    c.position = camera.position;
    c.orthographic = camera.orthographic;
    c.forward = rot * glm::vec3(0, 0, 1);
    c.right = rot * glm::vec3(1, 0, 0);
    c.up = rot * glm::vec3(0, 1, 0);

    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), camera.position) * glm::mat4_cast(rot);
    const glm::mat4 mirrorZ = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1));
    c.view = mirrorZ * glm::inverse(pose);

    if (!(aspect > 0.0f)) aspect = 1.0f;
    const float nearClip = glm::max(camera.nearClip, 1e-4f);
    const float farClip = glm::max(camera.farClip, nearClip * 1.001f);
    if (camera.orthographic) {
        const float h = camera.orthographicSize, w = h * aspect;
        c.projection = glm::orthoRH_NO(-w, w, -h, h, nearClip, farClip);
    } else {
        const float fov = glm::radians(glm::clamp(camera.fieldOfView, 1.0f, 179.0f));
        c.projection = glm::perspectiveRH_NO(fov, aspect, nearClip, farClip);
    }
    c.viewProjection = c.projection * c.view;
    return c;
}

glm::vec3 worldToViewport(const ClipSpace& clip, const glm::vec3& world) {
    const glm::vec4 p = clip.viewProjection * glm::vec4(world, 1.0f);
    const float w = glm::abs(p.w) > 1e-6f ? p.w : 1e-6f;
    return {p.x / w * 0.5f + 0.5f, p.y / w * 0.5f + 0.5f, glm::dot(world - clip.position, clip.forward)};
}

Ray viewportToRay(const ClipSpace& clip, const glm::vec2& viewportPoint) {
    const glm::mat4 inv = glm::inverse(clip.viewProjection);
    const glm::vec2 ndc = viewportPoint * 2.0f - 1.0f;
    glm::vec4 a = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 b = inv * glm::vec4(ndc, 1.0f, 1.0f);
    a /= a.w;
    b /= b.w;
    return {glm::vec3(a), glm::normalize(glm::vec3(b - a))};
}

Frustum Frustum::fromMatrix(const glm::mat4& m) {
    // Rows of the clip matrix combine into the six planes (Gribb and Hartmann).
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    Frustum f;
    f.planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (auto& p : f.planes) p /= glm::length(glm::vec3(p));
    return f;
}

bool Frustum::intersectsSphere(const glm::vec3& c, float r) const {
    for (const auto& p : planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
}

bool Frustum::intersectsBox(const glm::vec3& mn, const glm::vec3& mx) const {
    for (const auto& p : planes) {
        const glm::vec3 n(p);
        const glm::vec3 v(n.x >= 0 ? mx.x : mn.x, n.y >= 0 ? mx.y : mn.y, n.z >= 0 ? mx.z : mn.z);
        if (glm::dot(n, v) + p.w < 0) return false;
    }
    return true;
}

}  // namespace gw::gfx
