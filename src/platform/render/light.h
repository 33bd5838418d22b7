#pragma once
// Lights, projectors and line renderers as scene data.

#include <string>
#include <vector>

#include "platform/engine/game_object.h"

namespace gw {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Behaviour {
public:
    LightType type = LightType::Point;  // "lightType" in content
    Color color = Color::white();
    float intensity = 1.f;
    float range = 10.f;      // point and spot
    float spotAngle = 30.f;  // degrees, full cone
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1.f;
    int cullingMask = -1;

    void visit(FieldVisitor& v) override;
    bool castsShadows() const { return shadows != LightShadows::None; }
    // Enabled lights on active objects.
    static std::vector<Light*> allLights();
};

// Throws a material (a beam, a shadow blob) onto what lies in front of it within its clip range.
class Projector : public Behaviour {
public:
    float nearClipPlane = 0.1f;
    float farClipPlane = 100.f;
    float fieldOfView = 60.f;
    float aspectRatio = 1.f;
    bool orthographic = false;
    float orthographicSize = 10.f;
    int ignoreLayers = 0;  // bit per layer that receives nothing
    std::string material;  // content/materials name

    void visit(FieldVisitor& v) override;
    void setIgnoredLayers(std::initializer_list<int> layers);
    bool ignoresLayer(int layer) const { return layer >= 0 && layer < 32 && (ignoreLayers >> layer) & 1; }
};

// A ribbon through points, drawn facing the camera.
class LineRenderer : public Behaviour {
public:
    std::vector<Vec3> positions;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    bool useWorldSpace = true;  // else positions are in this object's local space
    bool loop = false;
    std::string material;

    void visit(FieldVisitor& v) override;
    int positionCount() const { return static_cast<int>(positions.size()); }
    void setPositionCount(int n);  // new points are at the origin
    void setPosition(int index, const Vec3& p);  // out of range: logged, nothing changes
    Vec3 getPosition(int index) const;
    void setPositions(std::vector<Vec3> p) { positions = std::move(p); ++version_; }
    void setWidth(float start, float end) { startWidth = start; endWidth = end; }
    void setColors(const Color& start, const Color& end) { startColor = start; endColor = end; }
    // The points in world space (the renderer's view).
    std::vector<Vec3> worldPositions() const;
    uint64_t version() const { return version_; }

private:
    uint64_t version_ = 1;
};

}  // namespace gw
