/*
 * Hands the fields of lights, projectors and line renderers to visitors, and holds the operations
 * that need more than a field write: collecting enabled lights, building a layer mask and editing
 * a line's points. The point edits also raise a counter, so a reader can tell that the points
 * changed without comparing them.
 */
#include "platform/render/light.h"

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace gw {

GW_REGISTER_COMPONENT(Light);
GW_REGISTER_COMPONENT(Projector);
GW_REGISTER_COMPONENT(LineRenderer);

void Light::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("lightType", type);  // "type" names the component in content
    v("color", color);
    v("intensity", intensity);
    v("range", range);
    v("spotAngle", spotAngle);
    v("shadows", shadows);
    v("shadowStrength", shadowStrength);
    v("cullingMask", cullingMask);
}

std::vector<Light*> Light::allLights() {
    std::vector<Light*> out;
    // Without an engine the list is simply empty.
    if (Engine* e = Engine::currentOrNull())
        for (Light* l : e->findObjectsOfType<Light>())
            if (l->enabled()) out.push_back(l);
    return out;
}

void Projector::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("fieldOfView", fieldOfView);
    v("aspectRatio", aspectRatio);
    v("orthographic", orthographic);
    v("orthographicSize", orthographicSize);
    v("ignoreLayers", ignoreLayers);
    v("material", material);
}

// Replaces the whole mask, so an empty list clears it. {0, 3, 40} gives 1 | 8 = 9, while 40 is
// logged and skipped.
void Projector::setIgnoredLayers(std::initializer_list<int> layers) {
    ignoreLayers = 0;
    for (int l : layers) {
        if (l < 0 || l > 31) {
            Log::warning("Projector: layer " + std::to_string(l) + " ignored (0..31).");
            continue;
        }
        // Shifting an unsigned 1 lets layer 31 reach the top bit without signed overflow.
        ignoreLayers |= static_cast<int>(1u << l);
    }
}

void LineRenderer::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("positions", positions);
    v("startWidth", startWidth);
    v("endWidth", endWidth);
    v("startColor", startColor);
    v("endColor", endColor);
    v("useWorldSpace", useWorldSpace);
    v("loop", loop);
    v("material", material);
}

// Growing keeps the old points and appends zeros; shrinking drops the tail. A negative count
// empties the line.
void LineRenderer::setPositionCount(int n) {
    if (n < 0) n = 0;
    positions.resize(static_cast<size_t>(n), Vec3(0));
    ++version_;
}

void LineRenderer::setPosition(int index, const Vec3& p) {
    if (index < 0 || index >= positionCount()) {
        Log::error("LineRenderer.setPosition: index " + std::to_string(index) + " out of range.");
        return;
    }
    positions[static_cast<size_t>(index)] = p;
    ++version_;
}

Vec3 LineRenderer::getPosition(int index) const {
    // Unlike setPosition, a bad index is answered silently, with zero.
    if (index < 0 || index >= positionCount()) return Vec3(0);
    return positions[static_cast<size_t>(index)];
}

std::vector<Vec3> LineRenderer::worldPositions() const {
    if (useWorldSpace) return positions;
    std::vector<Vec3> out;
    out.reserve(positions.size());
    for (const auto& p : positions) out.push_back(transform().transformPoint(p));
    return out;
}

}  // namespace gw
