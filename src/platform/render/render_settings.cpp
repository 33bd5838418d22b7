/*
 * Holds the scene's render settings and the quality levels as process-wide state, and maps both to
 * content fields. Each global is a function-local static, built on first use, so it is ready
 * however early it is asked for. The quality code relies on two rules that its setters keep: the
 * list of levels is not empty, and the chosen level is an index into it.
 */
#include "platform/render/render_settings.h"

#include <algorithm>

#include "platform/engine/log.h"

namespace gw {

GW_REGISTER_COMPONENT(SceneRenderSettings);

void RenderSettingsData::visit(FieldVisitor& v) {
    v("fog", fog);
    v("fogMode", fogMode);
    v("fogStartDistance", fogStartDistance);
    v("fogEndDistance", fogEndDistance);
    v("fogDensity", fogDensity);
    v("fogColor", fogColor);
    v("ambientLight", ambientLight);
    v("skyTopColor", skyTopColor);
    v("skyHorizonColor", skyHorizonColor);
    v("skyBottomColor", skyBottomColor);
}

RenderSettingsData& RenderSettings::get() {
    static RenderSettingsData d;
    return d;
}

// Assigns into the same object, so references from get() stay valid and see the defaults.
void RenderSettings::reset() { get() = RenderSettingsData{}; }

void QualityLevel::visit(FieldVisitor& v) {
    v("name", name);
    v("shadows", shadows);
    v("shadowDistance", shadowDistance);
    v("antiAliasing", antiAliasing);
    v("lodBias", lodBias);
}

namespace {

struct QualityState {
    std::vector<QualityLevel> levels;
    int level = 0;
    bool shadows = true;
};

std::vector<QualityLevel> defaultLevels() {
    QualityLevel a{"Fastest", false, 20.f, 0, 0.4f};
    QualityLevel b{"Fast", false, 40.f, 0, 0.7f};
    QualityLevel c{"Good", true, 70.f, 2, 1.f};
    return {a, b, c};
}

QualityState& qs() {
    // Starts at index 2, "Good", the last of the default levels.
    static QualityState s{defaultLevels(), 2, true};
    return s;
}

}  // namespace

const std::vector<QualityLevel>& QualitySettings::levels() { return qs().levels; }

void QualitySettings::setLevels(std::vector<QualityLevel> levels) {
    if (levels.empty()) {
        Log::error("QualitySettings: an empty list of levels is refused.");
        return;
    }
    qs().levels = std::move(levels);
    // A shorter list can leave the old index past its end: level 2 with a single new level becomes
    // 0.
    qs().level = std::clamp(qs().level, 0, static_cast<int>(qs().levels.size()) - 1);
}

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> out;
    for (const auto& l : qs().levels) out.push_back(l.name);
    return out;
}

int QualitySettings::getQualityLevel() { return qs().level; }

void QualitySettings::setQualityLevel(int level, bool /*applyExpensiveChanges*/) {
    const int top = static_cast<int>(qs().levels.size()) - 1;
    if (level < 0 || level > top) {
        Log::warning("QualitySettings: level " + std::to_string(level) + " clamped to 0.." + std::to_string(top) + ".");
        level = std::clamp(level, 0, top);
    }
    qs().level = level;
}

// Indexes without a check. The reference does not survive setLevels() or reset(), which replace
// the list.
const QualityLevel& QualitySettings::current() { return qs().levels[static_cast<size_t>(qs().level)]; }
bool QualitySettings::shadowsEnabled() { return qs().shadows && current().shadows; }
void QualitySettings::setShadowsEnabled(bool on) { qs().shadows = on; }
void QualitySettings::reset() { qs() = QualityState{defaultLevels(), 2, true}; }

void SceneRenderSettings::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    // Visited directly, without a name of its own, so the settings' fields sit beside the
    // component's.
    settings.visit(v);
}

}  // namespace gw
