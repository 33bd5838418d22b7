#pragma once
// Scene-wide render settings (fog, ambient light, sky colours) and the quality level, as globals the
// renderer reads every frame. A scene sets them with a SceneRenderSettings component.

#include <string>
#include <vector>

#include "platform/engine/game_object.h"

namespace gw {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettingsData {
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    float fogStartDistance = 0.f;
    float fogEndDistance = 300.f;
    float fogDensity = 0.01f;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.f};
    Color ambientLight{0.35f, 0.37f, 0.42f, 1.f};
    Color skyTopColor{0.25f, 0.45f, 0.80f, 1.f};
    Color skyHorizonColor{0.70f, 0.80f, 0.90f, 1.f};
    Color skyBottomColor{0.35f, 0.33f, 0.30f, 1.f};

    void visit(FieldVisitor& v);
};

class RenderSettings {
public:
    static RenderSettingsData& get();
    static void reset();  // back to the defaults above

    static bool fog() { return get().fog; }
    static void setFog(bool on) { get().fog = on; }
    static float fogStartDistance() { return get().fogStartDistance; }
    static void setFogStartDistance(float d) { get().fogStartDistance = d; }
    static float fogEndDistance() { return get().fogEndDistance; }
    static void setFogEndDistance(float d) { get().fogEndDistance = d; }
    static Color fogColor() { return get().fogColor; }
    static void setFogColor(const Color& c) { get().fogColor = c; }
    static Color ambientLight() { return get().ambientLight; }
    static void setAmbientLight(const Color& c) { get().ambientLight = c; }
};

// One quality level's settings.
struct QualityLevel {
    std::string name;
    bool shadows = true;
    float shadowDistance = 50.f;
    int antiAliasing = 0;   // samples: 0, 2, 4, 8
    float lodBias = 1.f;

    void visit(FieldVisitor& v);
};

class QualitySettings {
public:
    // The levels, lowest first. Defaults: "Fastest", "Fast", "Good".
    static const std::vector<QualityLevel>& levels();
    static void setLevels(std::vector<QualityLevel> levels);  // an empty list is refused
    static std::vector<std::string> names();
    static int getQualityLevel();
    // Out-of-range levels are clamped, with a log line. applyExpensiveChanges is accepted for
    // the callers' sake; every change applies at the next frame here.
    static void setQualityLevel(int level, bool applyExpensiveChanges = true);
    static const QualityLevel& current();
    // Shadows on or off overall (on top of the level's own setting).
    static bool shadowsEnabled();
    static void setShadowsEnabled(bool on);
    static void reset();
};

// Applies its fields to RenderSettings when its object is created, so a scene file carries its fog,
// ambient light and sky.
class SceneRenderSettings : public Behaviour {
public:
    RenderSettingsData settings;
    void visit(FieldVisitor& v) override;
    void onCreate() override { apply(); }
    void apply() const { RenderSettings::get() = settings; }
};

}  // namespace gw
