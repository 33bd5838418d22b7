#include "core/load_gameplay.h"

#include <filesystem>

#include "core/level.h"
#include "core/main_gameplay.h"
#include "platform/engine/log.h"
#include "platform/engine/resource_path.h"

GW_REGISTER_COMPONENT(LoadGameplay);

namespace {
bool SceneExists(const std::string& name) { return std::filesystem::exists(gw::ResourcePath::scene(name)); }
}  // namespace

std::string LoadGameplay::NextScene() {
    if (Level::loadGame == 1) return "Gameplay";
    if (SceneExists("MainMenu")) return "MainMenu";
    // Until the menus exist the game goes on with a test drive; but a drive whose set-up just failed
    // would fail again, so it stops here instead of bouncing between the two scenes.
    if (MainGameplay::setup_failed) {
        gw::Log::error("LoadGameplay: there is no \"MainMenu\" scene to return to after the failed set-up.");
        return {};
    }
    gw::Log::warning("LoadGameplay: there is no \"MainMenu\" scene yet; starting the test drive instead.");
    MainGameplay::testmode_requested = true;
    return "Gameplay";
}

void LoadGameplay::start() {
    gameObject().engine().unloadUnusedAssets();
    Level::showads = Level::loadGame == 1 ? 0 : 1;
    const std::string next = NextScene();
    if (next.empty()) return;
    async = gameObject().engine().loadSceneAsync(next, gw::LoadMode::Single);
}

gw::Routine LoadGameplay::LoadALevel(std::string name) {
    async = gameObject().engine().loadSceneAsync(name, gw::LoadMode::Single);
    co_await async;
}
